#include "dest/mongo_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "base/log.h"
#include "base/date_text.h"
#include "mongo/json.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// from_chars takes no leading "+"; a sign after it ("+-1") is no number.
const char* SkipPlus(const char* begin, const char* end) {
    if (begin != end && *begin == '+' && begin + 1 != end && begin[1] != '-') return begin + 1;
    return begin;
}

bool TryInt64(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const char* begin = SkipPlus(text.data(), end);
    if (begin == end) return false;
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end;
}

// Infinity and not-a-number spellings are words, not numbers.
bool TryDouble(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    const char* begin = SkipPlus(text.data(), end);
    if (begin == end) return false;
    auto [stop, error] = std::from_chars(begin, end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

bool TryBool(const std::string& text, bool& value) {
    if (SameTextAscii(text, "true")) {
        value = true;
        return true;
    }
    if (SameTextAscii(text, "false")) {
        value = false;
        return true;
    }
    return false;
}

// A format that makes a field a date field: "-" between the date parts and a
// capital T in the name (the "T" form, or a zone offset or UTC at the end).
bool IsDateKindFormat(const std::string& format) {
    return format.find("yy") != std::string::npos && format.find("dd") != std::string::npos &&
           format.find('-') != std::string::npos && format.find('T') != std::string::npos;
}

// A format of a calendar date (year and day), as opposed to a time of day, a
// serial number or "Cannot Detect".
bool IsCalendarFormat(const std::string& format) {
    return format.find("yy") != std::string::npos && format.find("dd") != std::string::npos;
}

// The text between the first "(" and the next ")", trimmed; empty without them.
std::string ParenthesisedPart(const std::string& text) {
    std::size_t open = text.find('(');
    if (open == std::string::npos) return {};
    std::size_t close = text.find(')', open + 1);
    if (close == std::string::npos) return {};
    return Trim(text.substr(open + 1, close - open - 1));
}

// NumberLong(5) and NumberLong("9007199254740993"), the second as the shell
// writes values beyond the exact range of doubles: a 64-bit integer. A value
// with a fraction keeps it as a double rather than failing the row.
TVariant NumberLongValue(const std::string& text) {
    std::string number = ParenthesisedPart(text);
    if (number.size() >= 2 && number.front() == '"' && number.back() == '"')
        number = number.substr(1, number.size() - 2);
    std::int64_t integer = 0;
    if (TryInt64(number, integer)) return TVariant(static_cast<long long>(integer));
    double floating = 0;
    if (TryDouble(number, floating)) return TVariant(floating);
    throw std::runtime_error("'" + number + "' is not a valid integer value");
}

// What a text is as the writer reads numbers: a 64-bit integer (decimal,
// optional sign), else a finite double ("." as the decimal separator, optional
// exponent), else a boolean ("true"/"false" in any case), else the text.
TVariant DetectedValue(const std::string& text) {
    std::int64_t integer = 0;
    if (TryInt64(text, integer)) return TVariant(static_cast<long long>(integer));
    double floating = 0;
    if (TryDouble(text, floating)) return TVariant(floating);
    bool boolean = false;
    if (TryBool(text, boolean)) return TVariant(boolean);
    return TVariant(text);
}

}  // namespace

TMongoWriter::TMongoWriter() : document_(NewBSONDocument()), arrayHolder_(NewBSONDocument()) {}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetFieldNames(const std::vector<std::string>& names) {
    fieldNames_.clear();
    fieldKinds_.clear();
    for (std::string name : names) {
        for (char& c : name)
            if (c == '/') c = '_';
        fieldKinds_.push_back(&kinds_[name]);
        fieldNames_.push_back(std::move(name));
    }
}

const TMongoWriter::TFieldKinds* TMongoWriter::KindsOf(const std::string& fieldName) const {
    auto found = kinds_.find(fieldName);
    return found == kinds_.end() ? nullptr : &found->second;
}

void TMongoWriter::NewDocument() { document_ = NewBSONDocument(); }

void TMongoWriter::BeforeWork() {
    DropCollectionIfNeed();
    NewDocument();
}

// The keys stay in place with empty values, so every document's keys come
// in field order and no row allocates a new document structure.
void TMongoWriter::BeginRecord() { document_->Clear(); }

void TMongoWriter::SetValue(int i, const std::string& text) {
    if (i < 0 || static_cast<std::size_t>(i) >= fieldNames_.size())
        throw std::out_of_range("TMongoWriter.SetValue: column #" + std::to_string(i + 1) + " has no field name (" +
                                std::to_string(fieldNames_.size()) + " fields)");
    const std::string& name = fieldNames_[static_cast<std::size_t>(i)];
    // A null at the top level is not saved: the document has no such key.
    if (text.empty()) {
        document_->SetItem(name, TVariant::Null());
    } else if (text.front() == '{' && text.back() == '}') {
        document_->SetItem(name, JsonToBson(text));
    } else if (text.front() == '[' && text.back() == ']') {
        // The array is read under a fixed key, so that no field name has to be
        // written into JSON text.
        JsonIntoBson("{\"v\":" + text + "}", *arrayHolder_);
        document_->SetItem(name, arrayHolder_->GetItem("v"));
    } else if (StartsWith(text, "NumberInt")) {
        document_->SetItem(name, TVariant(ReadInteger(ParenthesisedPart(text))));
    } else if (StartsWith(text, "NumberLong")) {
        document_->SetItem(name, NumberLongValue(text));
    } else if (StartsWith(text, "ISODate")) {
        document_->SetItem(name, TVariant::Date(ParseISODateText(text)));
    } else {
        SetPlainValue(name, *fieldKinds_[static_cast<std::size_t>(i)], text);
    }
}

void TMongoWriter::SetPlainValue(const std::string& name, TFieldKinds& kinds, const std::string& text) {
    DecideKinds(kinds, text);
    if (!kinds.DateFormat.empty())
        document_->SetItem(name, DateValue(text, kinds.DateFormat));
    else
        document_->SetItem(name, NumberValue(kinds.Number, text));
}

void TMongoWriter::DecideKinds(TFieldKinds& kinds, const std::string& text) const {
    if (!kinds.DateDecided) {
        std::string format = dateParser_.DetectFormat(text);
        kinds.DateFormat = IsDateKindFormat(format) ? format : std::string();
        kinds.DateDecided = true;
    }
    if (kinds.Number == TNumberKind::Undecided) {
        TVariant value = DetectedValue(text);
        switch (value.Type()) {
            case VT_I8: kinds.Number = TNumberKind::Int64; break;
            case VT_R8: kinds.Number = TNumberKind::Float; break;
            case VT_BOOL: kinds.Number = TNumberKind::Bool; break;
            default: kinds.Number = TNumberKind::NotNumber; break;
        }
    }
}

// A value that does not have the field's format is never stored as
// 1 January 1900: it is a date of its own format when it has one, else text.
TVariant TMongoWriter::DateValue(const std::string& text, const std::string& format) const {
    if (auto days = dateParser_.TryParseDateTime(text, format)) return TVariant::Date(*days);
    std::string own = dateParser_.DetectFormat(text);
    if (IsCalendarFormat(own))
        if (auto days = dateParser_.TryParseDateTime(text, own)) return TVariant::Date(*days);
    return TVariant(text);
}

namespace {

bool DoubleHoldsExactly(std::int64_t value) {
    constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
    return value >= -kExactLimit && value <= kExactLimit;
}

}  // namespace

// A value that does not convert to the field's kind is stored as what it is
// (12.5 in an integer field as a double, abc as text): no value is dropped.
TVariant TMongoWriter::NumberValue(TNumberKind kind, const std::string& text) const {
    switch (kind) {
        case TNumberKind::Int64: {
            std::int64_t value = 0;
            if (TryInt64(text, value)) return TVariant(static_cast<long long>(value));
            break;
        }
        case TNumberKind::Float: {
            // A whole number that a double cannot hold exactly keeps every
            // digit as a 64-bit integer.
            std::int64_t whole = 0;
            if (TryInt64(text, whole) && !DoubleHoldsExactly(whole)) return TVariant(static_cast<long long>(whole));
            double value = 0;
            if (TryDouble(text, value)) return TVariant(value);
            break;
        }
        case TNumberKind::Bool: {
            bool value = false;
            if (TryBool(text, value)) return TVariant(value);
            break;
        }
        default:
            return TVariant(text);
    }
    return DetectedValue(text);
}

void TMongoWriter::Write() {
    if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
    connection_->RequireWire().Insert(Collection, document_);
}

// The command is a document, so that no collection name can break it.
void TMongoWriter::DropCollectionIfNeed() {
    if (LowerAscii(LoadType) != "replace") return;
    IBSONDocumentPtr command = NewBSONDocument();
    command->SetItem("drop", TVariant(Collection));
    try {
        if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
        connection_->RequireWire().RunCommand(command);
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("TMongoWriter.DropCollectionIfNeed: " + BsonToJson(*command) + " " + e.what());
    }
}

}  // namespace quarlen
