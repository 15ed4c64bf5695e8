// The value model of documents: a tagged value whose kinds are those of OLE
// Automation variants (the kind codes are kept because error messages print
// them), with one-dimensional arrays and references to objects such as
// embedded documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "mongo/decimal128.h"

namespace quarlen {

using VARTYPE = std::uint16_t;

constexpr VARTYPE VT_EMPTY = 0x0000;
constexpr VARTYPE VT_NULL = 0x0001;
constexpr VARTYPE VT_I2 = 0x0002;
constexpr VARTYPE VT_I4 = 0x0003;
constexpr VARTYPE VT_R4 = 0x0004;
constexpr VARTYPE VT_R8 = 0x0005;
constexpr VARTYPE VT_CY = 0x0006;
constexpr VARTYPE VT_DATE = 0x0007;
constexpr VARTYPE VT_BSTR = 0x0008;
constexpr VARTYPE VT_DISPATCH = 0x0009;
constexpr VARTYPE VT_ERROR = 0x000A;
constexpr VARTYPE VT_BOOL = 0x000B;
constexpr VARTYPE VT_VARIANT = 0x000C;
constexpr VARTYPE VT_UNKNOWN = 0x000D;
constexpr VARTYPE VT_DECIMAL = 0x000E;
constexpr VARTYPE VT_I1 = 0x0010;
constexpr VARTYPE VT_UI1 = 0x0011;
constexpr VARTYPE VT_UI2 = 0x0012;
constexpr VARTYPE VT_UI4 = 0x0013;
constexpr VARTYPE VT_I8 = 0x0014;
constexpr VARTYPE VT_UI8 = 0x0015;
// BSON's 128-bit decimal. The OLE kinds have no counterpart (VT_DECIMAL holds
// 96 bits), so it has a code of its own, outside the OLE ones.
constexpr VARTYPE VT_DECIMAL128 = 0x0080;
constexpr VARTYPE VT_ARRAY = 0x2000;
constexpr VARTYPE VT_BYREF = 0x4000;
constexpr VARTYPE VT_TYPEMASK = 0x0FFF;

// The kind as four upper-case hexadecimal digits, as error messages print it.
std::string VarTypeHex(VARTYPE kind);

// Base of every object a variant can refer to (VT_UNKNOWN, VT_DISPATCH).
// Objects are shared: copying a variant copies the reference.
class IObject {
public:
    virtual ~IObject() = default;
};
using IObjectPtr = std::shared_ptr<IObject>;

class IBSONDocument;
using IBSONDocumentPtr = std::shared_ptr<IBSONDocument>;

class TVariantArray;

class TVariant {
public:
    TVariant() noexcept = default;  // VT_EMPTY
    TVariant(bool value);
    TVariant(int value);        // VT_I4
    TVariant(long value);       // VT_I8
    TVariant(long long value);  // VT_I8
    TVariant(double value);     // VT_R8
    TVariant(const char* text);
    TVariant(std::string_view text);
    TVariant(std::string text);
    TVariant(const std::shared_ptr<IObject>& object);  // VT_UNKNOWN
    template <class T, class = std::enable_if_t<std::is_base_of_v<IObject, T>>>
    TVariant(const std::shared_ptr<T>& object)
        : TVariant(std::static_pointer_cast<IObject>(object)) {}
    TVariant(TVariantArray array);       // VT_ARRAY combined with the array's element kind
    TVariant(const TDecimal128& value);  // VT_DECIMAL128

    TVariant(const TVariant& other);
    TVariant(TVariant&& other) noexcept;
    TVariant& operator=(const TVariant& other);
    TVariant& operator=(TVariant&& other) noexcept;
    ~TVariant();

    static TVariant Null();
    // A null that a document keeps as a BSON null element under its key,
    // where a plain null leaves the key out (an embedded row that a record's
    // foreign key does not find).
    static TVariant KeptNull();
    // VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4 or VT_I8; throws
    // std::out_of_range when the value does not fit the kind.
    static TVariant Integer(VARTYPE kind, std::int64_t value);
    static TVariant UInt64(std::uint64_t value);
    static TVariant Single(float value);
    // Currency: a fixed-point number with four decimals, rounded to them.
    static TVariant Currency(double value);
    // A day count since 1899-12-30, the time of day as the fraction.
    static TVariant Date(double days);
    static TVariant Dispatch(const IObjectPtr& object);
    // A kind without a payload of its own here (VT_ERROR, VT_DECIMAL, VT_VARIANT
    // alone, or any kind with VT_BYREF); kept so that writers can reject it.
    static TVariant OfKind(VARTYPE kind);

    VARTYPE Type() const { return vt_; }
    bool IsEmpty() const { return vt_ == VT_EMPTY; }
    bool IsNull() const { return vt_ == VT_NULL; }
    bool IsKeptNull() const { return vt_ == VT_NULL && i_ == kKeptNull; }
    bool IsArray() const { return (vt_ & VT_ARRAY) != 0 && array_ != nullptr; }
    bool IsObject() const { return vt_ == VT_UNKNOWN || vt_ == VT_DISPATCH; }
    bool IsInteger() const;  // 8 to 64 bits, signed or not

    // Readers; each throws std::logic_error when the kind does not fit.
    std::int64_t AsInt64() const;    // integer kinds (VT_UI8 above the signed range throws)
    std::uint64_t AsUInt64() const;  // VT_UI8
    double AsDouble() const;         // VT_R4, VT_R8, VT_CY, VT_DATE and the integer kinds
    bool AsBool() const;
    const std::string& AsString() const;
    const IObjectPtr& AsObject() const;   // may be null
    IBSONDocumentPtr AsDocument() const;  // null when no document is held
    const TVariantArray& AsArray() const;
    TDecimal128 AsDecimal128() const;

    // In-place setters that keep the text buffer, so that reloading a
    // document fills its values without allocating.
    void SetNull();
    void SetBool(bool value);
    void SetInteger(VARTYPE kind, std::int64_t value);
    void SetDouble(double value);
    void SetDate(double days);
    void SetDecimal128(const TDecimal128& value);
    void SetString(std::string_view text);
    void SetObject(const IObjectPtr& object);
    void SetArray(TVariantArray array);
    void SetEmpty() {
        vt_ = VT_EMPTY;
        if (object_) object_.reset();
        if (array_) array_.reset();
    }

private:
    void CopyFrom(const TVariant& other);

    // What i_ holds for a kept null.
    static constexpr std::int64_t kKeptNull = 1;

    VARTYPE vt_ = VT_EMPTY;
    union {
        std::int64_t i_ = 0;  // integers, VT_BOOL, VT_UI8 bits, VT_CY in 1/10000 units
        double d_;            // VT_R4, VT_R8, VT_DATE
    };
    std::uint64_t high_ = 0;  // the upper half of VT_DECIMAL128 (i_ holds the lower)
    std::string text_;
    IObjectPtr object_;
    std::shared_ptr<const TVariantArray> array_;
};

// Bounds of one dimension of an array.
struct TArrayBound {
    std::int32_t lowBound = 0;
    std::int32_t count = 0;
};

// An array of variants. Elements of a typed array all have its element kind;
// VT_VARIANT arrays hold elements of any kind (arrays included). Byte arrays
// (VT_UI1) keep their bytes packed.
class TVariantArray {
public:
    // A one-dimensional array; throws std::invalid_argument when an element's
    // kind differs from a typed array's element kind.
    TVariantArray(VARTYPE elementType, std::vector<TVariant> items, std::int32_t lowBound = 0);
    static TVariantArray Bytes(std::string bytes, std::int32_t lowBound = 0);
    // An array of several dimensions; items ordered with the last index
    // running fastest.
    static TVariantArray MultiDim(VARTYPE elementType, std::vector<TArrayBound> bounds,
                                  std::vector<TVariant> items);

    VARTYPE ElementType() const { return elementType_; }
    std::size_t DimCount() const { return bounds_.size(); }
    const TArrayBound& Bound(std::size_t dimension) const { return bounds_.at(dimension); }
    std::int32_t LowBound() const { return bounds_.front().lowBound; }
    std::size_t Count() const;  // all elements
    bool IsBytes() const { return elementType_ == VT_UI1; }

    // The element at a position 0..Count()-1 (bounds not applied).
    TVariant Item(std::size_t position) const;
    // Element [i, j] of a two-dimensional array, by index (bounds applied).
    const TVariant& At(std::int32_t i, std::int32_t j) const;
    const std::vector<TVariant>& Items() const { return items_; }  // not for byte arrays
    const std::string& ByteData() const { return bytes_; }         // byte arrays only

private:
    TVariantArray() = default;

    VARTYPE elementType_ = VT_VARIANT;
    std::vector<TArrayBound> bounds_;
    std::vector<TVariant> items_;
    std::string bytes_;
};

}  // namespace quarlen
