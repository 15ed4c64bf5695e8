/*
 * Implements TVariant, a tagged value whose kind in vt_ decides which member holds it: i_ for
 * integers, booleans, currency and the low half of a decimal, d_ for floating and date values, or
 * text_, object_ or a shared const array_. Constructors and Set methods assign the kind together
 * with its member, and the As readers throw std::logic_error through WrongKind on a kind mismatch,
 * except AsDocument, which yields null. TVariantArray keeps byte arrays packed in a string and
 * other arrays as TVariant items with bounds per dimension.
 */
#include "mongo/variant.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "mongo/bson_document.h"

namespace quarlen {

namespace {

// One integer kind with the inclusive range SetInteger accepts; VT_UI8 has no entry since its
// values exceed int64_t, so it is handled apart.
struct IntegerRange {
    VARTYPE kind;
    std::int64_t min;
    std::int64_t max;
};

// The kinds documents hold most come first: every integer reader looks here.
constexpr IntegerRange kIntegerRanges[] = {
    {VT_I8, INT64_MIN, INT64_MAX}, {VT_I4, INT32_MIN, INT32_MAX}, {VT_I1, INT8_MIN, INT8_MAX},
    {VT_UI1, 0, UINT8_MAX},        {VT_I2, INT16_MIN, INT16_MAX}, {VT_UI2, 0, UINT16_MAX},
    {VT_UI4, 0, UINT32_MAX},
};

// Linear search of the table; null means the kind is not a range-checked integer, which IsInteger,
// AsInt64, AsDouble and SetInteger all test.
const IntegerRange* RangeOf(VARTYPE kind) {
    for (const IntegerRange& range : kIntegerRanges)
        if (range.kind == kind) return &range;
    return nullptr;
}

[[noreturn]] void WrongKind(const char* wanted, VARTYPE actual) {
    throw std::logic_error(std::string("Variant of kind ") + VarTypeHex(actual) + " read as " +
                           wanted);
}

}  // namespace

// Always four uppercase hex digits from the lowest 16 bits, most significant first: 0x1F4 becomes
// "01F4".
std::string VarTypeHex(VARTYPE kind) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, kind >>= 4) text[i] = kDigits[kind & 0xF];
    return text;
}

TVariant::TVariant(bool value) : vt_(VT_BOOL), i_(value ? 1 : 0) {}
TVariant::TVariant(int value) : vt_(VT_I4), i_(value) {}
TVariant::TVariant(long value) : vt_(VT_I8), i_(value) {}
TVariant::TVariant(long long value) : vt_(VT_I8), i_(value) {}
TVariant::TVariant(double value) : vt_(VT_R8), d_(value) {}
TVariant::TVariant(const char* text) : vt_(VT_BSTR), text_(text) {}
TVariant::TVariant(std::string_view text) : vt_(VT_BSTR), text_(text) {}
TVariant::TVariant(std::string text) : vt_(VT_BSTR), text_(std::move(text)) {}
TVariant::TVariant(const std::shared_ptr<IObject>& object) : vt_(VT_UNKNOWN), object_(object) {}
// The kind is VT_ARRAY combined with the element kind; the array moves into a shared const block,
// so copies of the variant share it instead of duplicating elements.
TVariant::TVariant(TVariantArray array)
    : vt_(VT_ARRAY | array.ElementType()),
      array_(std::make_shared<const TVariantArray>(std::move(array))) {}
TVariant::TVariant(const TDecimal128& value) { SetDecimal128(value); }

TVariant::TVariant(const TVariant& other) { CopyFrom(other); }

// Numeric members are copied whatever the kind; the source is then marked VT_EMPTY so it no longer
// claims the moved text, object or array.
TVariant::TVariant(TVariant&& other) noexcept
    : vt_(other.vt_),
      i_(other.i_),
      high_(other.high_),
      text_(std::move(other.text_)),
      object_(std::move(other.object_)),
      array_(std::move(other.array_)) {
    other.vt_ = VT_EMPTY;
}

TVariant& TVariant::operator=(const TVariant& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

TVariant& TVariant::operator=(TVariant&& other) noexcept {
    if (this == &other) return *this;
    vt_ = other.vt_;
    i_ = other.i_;
    high_ = other.high_;
    // For any other kind text_ is left as it was, which no reader sees, since AsString requires
    // VT_BSTR.
    if (vt_ == VT_BSTR) text_.swap(other.text_);  // keeps a buffer on both sides
    object_ = std::move(other.object_);
    array_ = std::move(other.array_);
    other.vt_ = VT_EMPTY;
    return *this;
}

TVariant::~TVariant() = default;

// Copies only the member the kind uses; the text buffer is kept for reuse.
void TVariant::CopyFrom(const TVariant& other) {
    vt_ = other.vt_;
    i_ = other.i_;
    high_ = other.high_;
    if (vt_ == VT_BSTR) text_.assign(other.text_);
    // Pointers are compared first, so copying a variant that already shares the same object or
    // array changes no reference count.
    if (object_ != other.object_) object_ = other.object_;
    if (array_ != other.array_) array_ = other.array_;
}

TVariant TVariant::Null() {
    TVariant v;
    v.vt_ = VT_NULL;
    return v;
}

// A null told apart from Null() by kKeptNull in i_; SetNull resets i_ to 0, so it never produces
// this form.
TVariant TVariant::KeptNull() {
    TVariant v = Null();
    v.i_ = kKeptNull;
    return v;
}

TVariant TVariant::Integer(VARTYPE kind, std::int64_t value) {
    TVariant v;
    v.SetInteger(kind, value);
    return v;
}

// The bits are stored unchanged in i_; AsUInt64 and AsDouble cast back to unsigned, so values
// above INT64_MAX survive.
TVariant TVariant::UInt64(std::uint64_t value) {
    TVariant v;
    v.vt_ = VT_UI8;
    v.i_ = static_cast<std::int64_t>(value);
    return v;
}

TVariant TVariant::Single(float value) {
    TVariant v;
    v.vt_ = VT_R4;
    v.d_ = value;
    return v;
}

TVariant TVariant::Currency(double value) {
    // Currency is an integer count of ten-thousandths: 12.34567 scales to 123456.7, rounds to
    // 123457, and AsDouble returns 12.3457.
    double scaled = std::nearbyint(value * 10000.0);
    // The negated comparison also rejects NaN, which fails every comparison; 9.2e18 keeps the
    // conversion inside int64_t.
    if (!(std::fabs(scaled) < 9.2e18)) throw std::out_of_range("Currency value out of range");
    TVariant v;
    v.vt_ = VT_CY;
    v.i_ = static_cast<std::int64_t>(scaled);
    return v;
}

TVariant TVariant::Date(double days) {
    TVariant v;
    v.SetDate(days);
    return v;
}

TVariant TVariant::Dispatch(const IObjectPtr& object) {
    TVariant v(object);
    v.vt_ = VT_DISPATCH;
    return v;
}

TVariant TVariant::OfKind(VARTYPE kind) {
    TVariant v;
    v.vt_ = kind;
    return v;
}

bool TVariant::IsInteger() const { return vt_ == VT_UI8 || RangeOf(vt_) != nullptr; }

std::int64_t TVariant::AsInt64() const {
    // A VT_UI8 value up to INT64_MAX reads as signed; a larger one reaches the range lookup, which
    // has no VT_UI8 entry, and throws.
    if (vt_ == VT_UI8 && i_ >= 0) return i_;
    if (RangeOf(vt_) == nullptr) WrongKind("integer", vt_);
    return i_;
}

std::uint64_t TVariant::AsUInt64() const {
    if (vt_ != VT_UI8) WrongKind("unsigned 64-bit integer", vt_);
    return static_cast<std::uint64_t>(i_);
}

double TVariant::AsDouble() const {
    switch (vt_) {
        case VT_R4:
        case VT_R8:
        case VT_DATE:
            return d_;
        case VT_CY:
            return static_cast<double>(i_) / 10000.0;
        case VT_UI8:
            // Going through uint64_t keeps large VT_UI8 values positive: 2^63 reads as about
            // 9.22e18, not as a negative number.
            return static_cast<double>(static_cast<std::uint64_t>(i_));
        default:
            if (RangeOf(vt_) == nullptr) WrongKind("number", vt_);
            return static_cast<double>(i_);
    }
}

bool TVariant::AsBool() const {
    if (vt_ != VT_BOOL) WrongKind("boolean", vt_);
    return i_ != 0;
}

const std::string& TVariant::AsString() const {
    if (vt_ != VT_BSTR) WrongKind("text", vt_);
    return text_;
}

const IObjectPtr& TVariant::AsObject() const {
    if (!IsObject()) WrongKind("object", vt_);
    return object_;
}

IBSONDocumentPtr TVariant::AsDocument() const {
    if (!IsObject()) return nullptr;
    // A non-object, or an object that is not an IBSONDocument, gives null here instead of an
    // exception.
    return std::dynamic_pointer_cast<IBSONDocument>(object_);
}

const TVariantArray& TVariant::AsArray() const {
    if (!IsArray()) WrongKind("array", vt_);
    return *array_;
}

TDecimal128 TVariant::AsDecimal128() const {
    if (vt_ != VT_DECIMAL128) WrongKind("decimal", vt_);
    return TDecimal128{static_cast<std::uint64_t>(i_), high_};
}

void TVariant::SetNull() {
    SetEmpty();
    vt_ = VT_NULL;
    i_ = 0;
}

void TVariant::SetBool(bool value) {
    SetEmpty();
    vt_ = VT_BOOL;
    i_ = value ? 1 : 0;
}

void TVariant::SetInteger(VARTYPE kind, std::int64_t value) {
    const IntegerRange* range = RangeOf(kind);
    if (range == nullptr) throw std::invalid_argument("Not an integer kind: " + VarTypeHex(kind));
    // Integer(VT_UI1, 300) throws std::out_of_range here, as the UI1 range is 0 to UINT8_MAX; the
    // variant is untouched, since both checks come before SetEmpty.
    if (value < range->min || value > range->max)
        throw std::out_of_range("Integer " + std::to_string(value) + " out of range for kind " +
                                VarTypeHex(kind));
    SetEmpty();
    vt_ = kind;
    i_ = value;
}

void TVariant::SetDouble(double value) {
    SetEmpty();
    vt_ = VT_R8;
    d_ = value;
}

void TVariant::SetDate(double days) {
    SetEmpty();
    vt_ = VT_DATE;
    d_ = days;
}

void TVariant::SetDecimal128(const TDecimal128& value) {
    SetEmpty();
    vt_ = VT_DECIMAL128;
    i_ = static_cast<std::int64_t>(value.Low);
    high_ = value.High;
}

void TVariant::SetString(std::string_view text) {
    SetEmpty();
    vt_ = VT_BSTR;
    text_.assign(text);
}

void TVariant::SetObject(const IObjectPtr& object) {
    SetEmpty();
    vt_ = VT_UNKNOWN;
    object_ = object;
}

void TVariant::SetArray(TVariantArray array) {
    SetEmpty();
    vt_ = VT_ARRAY | array.ElementType();
    array_ = std::make_shared<const TVariantArray>(std::move(array));
}

TVariantArray::TVariantArray(VARTYPE elementType, std::vector<TVariant> items,
                             std::int32_t lowBound)
    : elementType_(elementType) {
    if (items.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("Array too large");
    // Byte arrays are packed one char per element into bytes_, and each element must be exactly
    // VT_UI1; other kinds keep their TVariant items.
    if (elementType == VT_UI1) {
        bytes_.reserve(items.size());
        for (const TVariant& item : items) {
            if (item.Type() != VT_UI1)
                throw std::invalid_argument("Byte array element is not a byte");
            bytes_.push_back(static_cast<char>(item.AsInt64()));
        }
    } else {
        // VT_VARIANT arrays accept elements of any kind; any other element kind must match each
        // item exactly.
        if (elementType != VT_VARIANT)
            for (const TVariant& item : items)
                if (item.Type() != elementType)
                    throw std::invalid_argument("Array element of kind " + VarTypeHex(item.Type()) +
                                                " in an array of kind " + VarTypeHex(elementType));
        items_ = std::move(items);
    }
    // One dimension: lowBound with the element count, e.g. lowBound 1 and 5 items cover indexes 1
    // to 5; the int32_t cap checked above makes the cast exact.
    bounds_.push_back({lowBound, static_cast<std::int32_t>(Count())});
}

TVariantArray TVariantArray::Bytes(std::string bytes, std::int32_t lowBound) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::length_error("Array too large");
    TVariantArray array;
    array.elementType_ = VT_UI1;
    array.bytes_ = std::move(bytes);
    array.bounds_.push_back({lowBound, static_cast<std::int32_t>(array.bytes_.size())});
    return array;
}

TVariantArray TVariantArray::MultiDim(VARTYPE elementType, std::vector<TArrayBound> bounds,
                                      std::vector<TVariant> items) {
    // The element count must equal the product of the dimension counts: bounds {1,2} and {0,3}
    // need 6 items; no bounds gives 0 and is rejected, as are byte arrays, so At always indexes
    // items_.
    std::size_t expected = bounds.empty() ? 0 : 1;
    for (const TArrayBound& bound : bounds) expected *= static_cast<std::size_t>(bound.count);
    if (bounds.empty() || expected != items.size() || elementType == VT_UI1)
        throw std::invalid_argument("Array bounds do not match its elements");
    TVariantArray array(elementType, std::move(items));
    array.bounds_ = std::move(bounds);
    return array;
}

std::size_t TVariantArray::Count() const { return IsBytes() ? bytes_.size() : items_.size(); }

TVariant TVariantArray::Item(std::size_t position) const {
    if (position >= Count()) throw std::out_of_range("Array index out of range");
    // Bytes come back as new VT_UI1 variants, by value since none is stored; the uint8_t cast
    // turns a stored char of -1 into 255.
    if (IsBytes()) return TVariant::Integer(VT_UI1, static_cast<std::uint8_t>(bytes_[position]));
    return items_[position];
}

const TVariant& TVariantArray::At(std::int32_t i, std::int32_t j) const {
    if (bounds_.size() != 2 || IsBytes()) throw std::logic_error("Not a two-dimensional array");
    // The shifts by lowBound are done in 64 bits, so extreme int32_t indexes and bounds cannot
    // overflow.
    std::int64_t row = static_cast<std::int64_t>(i) - bounds_[0].lowBound;
    std::int64_t column = static_cast<std::int64_t>(j) - bounds_[1].lowBound;
    if (row < 0 || row >= bounds_[0].count || column < 0 || column >= bounds_[1].count)
        throw std::out_of_range("Array index out of range");
    // Row-major layout: with bounds {1,2} and {0,3}, At(2,1) is row 1, column 1, position 1*3+1 =
    // 4.
    return items_[static_cast<std::size_t>(row * bounds_[1].count + column)];
}

}  // namespace quarlen
