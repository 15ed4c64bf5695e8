// BSON documents: an ordered set of keys with one value each, persisted in
// the binary BSON format (version 1.0, little-endian).
//
// Special BSON elements without a value kind of their own travel as texts of
// a fixed shape: ObjectId as ObjectID("<24 hex digits>"), regular expressions
// and JavaScript code behind the markers below, UUIDs (binary subtypes 3, 4)
// as braced GUID texts.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mongo/bson_errors.h"
#include "mongo/guid.h"
#include "mongo/memory_stream.h"
#include "mongo/variant.h"

namespace quarlen {

// U+FFF1 "bsonRegEx" U+FFF2, followed by "/" + pattern + "/" + options.
inline constexpr std::string_view kBsonRegExPrefix =
    "\xEF\xBF\xB1"
    "bsonRegEx"
    "\xEF\xBF\xB2";
// U+FFF1 "bsonJavaScriptCode" U+FFF2, followed by the code.
inline constexpr std::string_view kBsonJavaScriptPrefix =
    "\xEF\xBF\xB1"
    "bsonJavaScriptCode"
    "\xEF\xBF\xB2";
// ObjectID(" + 24 hexadecimal digits + ").
inline constexpr std::string_view kObjectIdPrefix = "ObjectID(\"";

// Deepest nesting of documents and arrays that the codecs read or write; it
// keeps hostile input from exhausting the stack.
inline constexpr int kMaxBsonNesting = 200;

inline const TGuid IID_IBSONDocument{0x42534F4E, 0x0000, 0x0001, {0xC0, 0, 0, 0, 0, 0, 0, 0x01}};
inline const TGuid CLSID_BSONDocument{0x42534F4E, 0x0000, 0x0002, {0xC0, 0, 0, 0, 0, 0, 0, 0x02}};

class IBSONDocument : public IObject {
public:
    // The value of the visible key; VT_NULL when there is none.
    virtual TVariant GetItem(std::string_view key) const = 0;
    // Stores a copy of the value (objects are shared, not copied).
    virtual void SetItem(std::string_view key, const TVariant& value) = 0;
    // The value of the key, to be set in place with the variant's setters
    // (which keep its text buffer, so that refilling a document allocates
    // nothing); a new key is added with an empty value. The reference lasts
    // until the next key is added.
    virtual TVariant& ItemRef(std::string_view key) = 0;
    // A two-dimensional array [0..n-1, 0..1] of the visible keys and values.
    virtual TVariant ToKeyValueArray() const = 0;
    // Empties every value; embedded documents are emptied in place. Keys stay.
    virtual void Clear() = 0;

    // Persisting as BSON.
    virtual TGuid GetClassID() const = 0;
    virtual bool IsDirty() const = 0;
    // Reads one document from the stream's position; the stream then stands
    // after it. Malformed data throws EBSONException or EInvalidOperation.
    virtual void Load(TStream& stream) = 0;
    // Writes the visible keys as one document at the stream's position.
    virtual void Save(TStream& stream, bool clearDirty) = 0;
    // Throws EInvalidOperation "Not implemented".
    virtual std::uint64_t GetSizeMax() const = 0;

    // Reading without copies.
    // The value of the visible key, or nullptr when there is none.
    virtual const TVariant* Find(std::string_view key) const = 0;
    // Number of visible keys.
    virtual std::size_t Count() const = 0;
    // Visits the visible keys and values in document order.
    virtual void ForEach(
        const std::function<void(const std::string& key, const TVariant& value)>& visit) const = 0;
    virtual std::vector<std::string> Keys() const = 0;
};

class TBSONDocument : public IBSONDocument {
public:
    TBSONDocument() = default;
    TBSONDocument(const TBSONDocument&) = delete;
    TBSONDocument& operator=(const TBSONDocument&) = delete;

    TVariant GetItem(std::string_view key) const override;
    void SetItem(std::string_view key, const TVariant& value) override;
    TVariant& ItemRef(std::string_view key) override;
    TVariant ToKeyValueArray() const override;
    void Clear() override;

    TGuid GetClassID() const override { return CLSID_BSONDocument; }
    bool IsDirty() const override { return dirty_; }
    void Load(TStream& stream) override;
    void Save(TStream& stream, bool clearDirty) override;
    std::uint64_t GetSizeMax() const override;

    const TVariant* Find(std::string_view key) const override;
    std::size_t Count() const override;
    void ForEach(const std::function<void(const std::string& key, const TVariant& value)>& visit)
        const override;
    std::vector<std::string> Keys() const override;

private:
    friend class TBSONEncoder;
    friend class TBSONDecoder;

    struct Slot {
        std::string key;
        TVariant value;
        std::uint32_t stamp = 0;
        // A zero byte would cut the name short: such a key cannot be saved.
        bool zeroInKey = false;
        // Loading meets the key again without checking it once more.
        bool utf8Key = true;
    };
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    bool Visible(const Slot& slot) const { return slot.stamp == generation_; }
    // Whether the slot exists and holds the key.
    bool HoldsKey(std::size_t slot, std::string_view key) const {
        return slot < slots_.size() && SameKey(slots_[slot].key, key);
    }
    // Keys are mostly short: up to 16 bytes they are compared as two
    // overlapping words each, without a call of memcmp.
    static bool SameKey(std::string_view a, std::string_view b) {
        std::size_t n = a.size();
        if (n != b.size()) return false;
        if (n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
        if (n >= 8) return Word<8>(a, 0) == Word<8>(b, 0) && Word<8>(a, n - 8) == Word<8>(b, n - 8);
        if (n >= 4) return Word<4>(a, 0) == Word<4>(b, 0) && Word<4>(a, n - 4) == Word<4>(b, n - 4);
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    template <std::size_t Size>
    static std::uint64_t Word(std::string_view bytes, std::size_t at) {
        std::conditional_t<Size == 8, std::uint64_t, std::uint32_t> word;
        std::memcpy(&word, bytes.data() + at, Size);
        return word;
    }
    // The slot holding the key (visible or not), or kNoSlot; `insertAt`
    // receives the place of a key not found in the sorted index. Documents
    // are mostly filled and read in the order of their keys: the key found
    // last and the one after it are tried, inline, before the index.
    std::size_t Lookup(std::string_view key, std::size_t* insertAt = nullptr) const {
        if (lastFound_ != kNoSlot && HoldsKey(lastFound_, key)) return lastFound_;
        std::size_t next = lastFound_ == kNoSlot ? 0 : lastFound_ + 1;
        if (HoldsKey(next, key)) return lastFound_ = next;
        return LookupInIndex(key, insertAt);
    }
    std::size_t LookupInIndex(std::string_view key, std::size_t* insertAt) const;
    // The slot of the key, appended when the key is new; stamped visible.
    Slot& SlotFor(std::string_view key);
    // Before a load: when most slots hold keys the last load did not see,
    // they go, so that a document reused for documents of ever new keys (a
    // cursor's) stays as large as what it holds. Visible slots keep their order.
    void DropStaleSlots();

    std::vector<Slot> slots_;           // in order of first insertion; never reordered
    std::vector<std::uint32_t> index_;  // slot numbers ordered by key (bytewise)
    std::uint32_t generation_ = 0;
    bool dirty_ = false;
    mutable std::size_t lastFound_ = kNoSlot;
};

IBSONDocumentPtr NewBSONDocument();

// Builds a document from a flat list: key, value, key, value, ...; a value
// "[" opens an embedded document under the key, the key "]" closes it.
// Errors are plain std::runtime_error.
IBSONDocumentPtr BuildBSONDocument(const std::vector<TVariant>& items);

// Saves the document into a byte string (appended to `out`).
void SaveBSON(IBSONDocument& document, std::string& out, bool clearDirty = true);
std::string SaveBSON(IBSONDocument& document, bool clearDirty = true);
// Loads the document from a byte string; answers the number of bytes consumed.
std::size_t LoadBSON(IBSONDocument& document, std::string_view bytes);

}  // namespace quarlen
