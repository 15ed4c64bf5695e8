/*
 * Implements a BSON document whose keys live in slots kept in order of first insertion, with a
 * separate index of slot numbers sorted by key for binary search. A slot is visible only while its
 * stamp equals the current generation. A new generation therefore hides every key at once while
 * keeping its slot for reuse, and SlotFor restamps a slot when it is set again. Lookups try the
 * last found slot and the one after it before the index, and lastFound_ changes even in const
 * methods. Count, ForEach and everything built on them skip stale slots.
 */
#include "mongo/bson_document.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace quarlen {

std::size_t TBSONDocument::LookupInIndex(std::string_view key, std::size_t* insertAt) const {
    // lower_bound gives the first index entry whose key is not below key: that is the key's slot
    // when the keys are equal, else the place that keeps index_ sorted after an insert.
    auto it = std::lower_bound(
        index_.begin(), index_.end(), key,
        [this](std::uint32_t slot, std::string_view k) { return slots_[slot].key < k; });
    if (insertAt != nullptr) *insertAt = static_cast<std::size_t>(it - index_.begin());
    // A miss leaves lastFound_ unchanged.
    if (it == index_.end() || slots_[*it].key != key) return kNoSlot;
    lastFound_ = *it;
    return lastFound_;
}

TBSONDocument::Slot& TBSONDocument::SlotFor(std::string_view key) {
    std::size_t insertAt = 0;
    std::size_t found = Lookup(key, &insertAt);
    if (found == kNoSlot) {
        found = slots_.size();
        // zeroInKey and utf8Key are worked out once, when the key first gets a slot.
        slots_.push_back(Slot{std::string(key), TVariant(), generation_,
                              key.find('\0') != std::string_view::npos, IsValidUtf8(key)});
        // slots_ only grows at its end, so the slot numbers already in index_ stay valid;
        // inserting at insertAt keeps index_ sorted.
        index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                      static_cast<std::uint32_t>(found));
        lastFound_ = found;
    }
    Slot& slot = slots_[found];
    // Restamping also makes a stale slot visible again.
    slot.stamp = generation_;
    return slot;
}

void TBSONDocument::DropStaleSlots() {
    // Stale slots are kept up to this many beyond the visible ones: a reload
    // of similar documents finds its keys where they were.
    constexpr std::size_t kStaleSlack = 32;
    std::size_t visible = Count();
    // Example: with 10 visible keys, up to 52 slots are kept before stale ones are removed.
    if (slots_.size() <= 2 * visible + kStaleSlack) return;
    // erase_if keeps the survivors in order, but their slot numbers change, so index_ is rebuilt
    // from scratch and sorted again.
    std::erase_if(slots_, [this](const Slot& slot) { return !Visible(slot); });
    index_.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) index_[i] = static_cast<std::uint32_t>(i);
    std::sort(index_.begin(), index_.end(),
              [this](std::uint32_t a, std::uint32_t b) { return slots_[a].key < slots_[b].key; });
    // A cached slot number would refer to the old layout.
    lastFound_ = kNoSlot;
}

const TVariant* TBSONDocument::Find(std::string_view key) const {
    std::size_t found = Lookup(key);
    // Lookup also finds stale slots; this treats them as absent.
    if (found == kNoSlot || !Visible(slots_[found])) return nullptr;
    return &slots_[found].value;
}

TVariant TBSONDocument::GetItem(std::string_view key) const {
    const TVariant* value = Find(key);
    return value != nullptr ? *value : TVariant::Null();
}

void TBSONDocument::SetItem(std::string_view key, const TVariant& value) {
    SlotFor(key).value = value;
    dirty_ = true;
}

TVariant& TBSONDocument::ItemRef(std::string_view key) {
    // The document is marked dirty up front, since the caller writes through the returned
    // reference.
    dirty_ = true;
    return SlotFor(key).value;
}

TVariant TBSONDocument::ToKeyValueArray() const {
    std::vector<TVariant> items;
    items.reserve(2 * slots_.size());
    ForEach([&items](const std::string& key, const TVariant& value) {
        items.emplace_back(key);
        items.push_back(value);
    });
    // Each visible key adds two entries, key then value, so rows is the number of visible keys.
    std::int32_t rows = static_cast<std::int32_t>(items.size() / 2);
    return TVariant(TVariantArray::MultiDim(VT_VARIANT, {{0, rows}, {0, 2}}, std::move(items)));
}

void TBSONDocument::Clear() {
    dirty_ = false;
    lastFound_ = kNoSlot;  // refilling starts again at the first key
    for (Slot& slot : slots_) {
        // Embedded documents are emptied in place and kept for refilling; any other value,
        // including an object that is not a document, is emptied.
        if (slot.value.IsObject())
            if (IBSONDocumentPtr embedded = slot.value.AsDocument()) {
                embedded->Clear();
                continue;
            }
        slot.value.SetEmpty();
    }
}

std::uint64_t TBSONDocument::GetSizeMax() const { throw EInvalidOperation("Not implemented"); }

std::size_t TBSONDocument::Count() const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [this](const Slot& slot) { return Visible(slot); }));
}

void TBSONDocument::ForEach(
    const std::function<void(const std::string& key, const TVariant& value)>& visit) const {
    for (const Slot& slot : slots_)
        if (Visible(slot)) visit(slot.key, slot.value);
}

std::vector<std::string> TBSONDocument::Keys() const {
    std::vector<std::string> keys;
    ForEach([&keys](const std::string& key, const TVariant&) { keys.push_back(key); });
    return keys;
}

IBSONDocumentPtr NewBSONDocument() { return std::make_shared<TBSONDocument>(); }

void SaveBSON(IBSONDocument& document, std::string& out, bool clearDirty) {
    // The stream takes over out's bytes and writes after them. On failure, those bytes and
    // whatever was written before the failure go back to out before the rethrow.
    TMemoryStream stream(std::move(out));
    stream.Seek(0, TSeekOrigin::End);
    try {
        document.Save(stream, clearDirty);
    } catch (...) {
        out = stream.TakeData();
        throw;
    }
    out = stream.TakeData();
}

std::string SaveBSON(IBSONDocument& document, bool clearDirty) {
    std::string out;
    SaveBSON(document, out, clearDirty);
    return out;
}

std::size_t LoadBSON(IBSONDocument& document, std::string_view bytes) {
    TByteViewStream stream(bytes);
    document.Load(stream);
    // The stream position after Load is the number of bytes of the one document read.
    return static_cast<std::size_t>(stream.Position());
}

}  // namespace quarlen
