#include "dest/mongo_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "base/date_text.h"
#include "base/log.h"
#include "mongo/json.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

std::string LostText(const std::string& why) { return kLostMessage + (" (" + why + ")."); }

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

// "true"/"false" in any letter case, or, when exact, only in lower case (a
// character column's "TRUE" would not come back as it was written).
bool TryBool(const std::string& text, bool exact, bool& value) {
    auto same = [&](std::string_view word) {
        return exact ? text == word : SameTextAscii(text, std::string(word));
    };
    if (same("true")) {
        value = true;
        return true;
    }
    if (same("false")) {
        value = false;
        return true;
    }
    return false;
}

// A number whose text, written back, is the text itself ("12" yes; "00123",
// "+48", "1E5", "12.10", " 7" no), so that reading it as a number loses nothing.
bool TryExactInt64(const std::string& text, std::int64_t& value) {
    if (!TryInt64(text, value)) return false;
    char buffer[24];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() &&
           std::string_view(buffer, static_cast<std::size_t>(end - buffer)) == text;
}

bool TryExactDouble(const std::string& text, double& value) {
    if (!TryDouble(text, value)) return false;
    // The longest plain form of a finite double (1E308, 5E-324) fits.
    char buffer[512];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return error == std::errc() &&
           std::string_view(buffer, static_cast<std::size_t>(end - buffer)) == text;
}

// The significant digits of a number text: no sign, point, exponent, or
// leading and trailing zeros.
std::string SignificantDigits(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == 'e' || c == 'E') break;
        if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits.push_back(c);
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits;
}

// True when the double read from a number text keeps every digit of it: its
// shortest text has the same significant digits.
bool DoubleKeepsDigits(std::string_view text, double value) {
    char buffer[32];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return error == std::errc() &&
           SignificantDigits(std::string_view(buffer, static_cast<std::size_t>(end - buffer))) ==
               SignificantDigits(text);
}

bool IsWholeNumberText(const std::string& text) {
    return text.find_first_of(".eE") == std::string::npos;
}

// A number of a numeric column: a 64-bit integer when it is whole and fits,
// else a double when the double keeps every digit, else a decimal. A number
// that none of them holds exactly (more than 34 significant digits) stays text.
TVariant ColumnNumberValue(const std::string& text) {
    std::int64_t integer = 0;
    if (IsWholeNumberText(text) && TryInt64(text, integer))
        return TVariant(static_cast<long long>(integer));
    double floating = 0;
    if (!IsWholeNumberText(text) && TryDouble(text, floating) && DoubleKeepsDigits(text, floating))
        return TVariant(floating);
    if (std::optional<TDecimal128> decimal = ParseDecimal128(text)) return TVariant(*decimal);
    return TVariant(text);
}

// A fraction column's number: a double, or a decimal when the double would
// round it.
TVariant ColumnFractionValue(const std::string& text) {
    double floating = 0;
    if (TryDouble(text, floating) && DoubleKeepsDigits(text, floating)) return TVariant(floating);
    return ColumnNumberValue(text);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The bytes of a binary column's hexadecimal text as binary data; a text that
// is not hexadecimal stays text.
TVariant BinaryValue(const std::string& text) {
    if (text.size() % 2 != 0) return TVariant(text);
    std::string bytes(text.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigit(text[2 * i]);
        int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return TVariant(text);
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return TVariant(TVariantArray::Bytes(std::move(bytes)));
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

// What a text is as the writer reads numbers: a 64-bit integer, else a
// finite double ("." as the decimal separator), each only when its text
// written back is the text itself, else a boolean, else the text.
TVariant DetectedValue(const std::string& text, bool exactBool) {
    std::int64_t integer = 0;
    if (TryExactInt64(text, integer)) return TVariant(static_cast<long long>(integer));
    double floating = 0;
    if (TryExactDouble(text, floating)) return TVariant(floating);
    bool boolean = false;
    if (TryBool(text, exactBool, boolean)) return TVariant(boolean);
    return TVariant(text);
}

const char* NumberKindName(TMongoWriter::TNumberKind kind) {
    switch (kind) {
        case TMongoWriter::TNumberKind::Int64:
            return "int64";
        case TMongoWriter::TNumberKind::Float:
            return "double";
        case TMongoWriter::TNumberKind::Bool:
            return "bool";
        default:
            return "string";
    }
}

// What a typed column's values become, as the run log says it.
const char* TypedKindName(TSourceFieldKind kind) {
    switch (kind) {
        case TSourceFieldKind::Integer:
            return "int64, or decimal128 past 64 bits";
        case TSourceFieldKind::Number:
            return "int64 for whole numbers, double for fractions, decimal128 where those would "
                   "lose digits";
        case TSourceFieldKind::Float:
            return "double, or decimal128 where a double would lose digits";
        case TSourceFieldKind::DateTime:
            return "date";
        case TSourceFieldKind::Binary:
            return "binary data";
        default:
            return nullptr;
    }
}

bool IsTypedKind(TSourceFieldKind kind) { return TypedKindName(kind) != nullptr; }

}  // namespace

TMongoWriter::TMongoWriter() : document_(NewBSONDocument()), arrayHolder_(NewBSONDocument()) {}

TMongoWriter::~TMongoWriter() = default;

void TMongoWriter::SetFieldNames(const std::vector<std::string>& names) {
    fieldNames_.clear();
    fieldKinds_.clear();
    columnTypes_.clear();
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

void TMongoWriter::SetSourceFieldTypes(const std::vector<TSourceFieldType>& types) {
    columnTypes_ = types;
    TLogger& log = TLog::GetLogger();
    for (std::size_t i = 0; i < columnTypes_.size() && i < fieldNames_.size(); ++i)
        if (const char* kind = TypedKindName(columnTypes_[i].Kind))
            log.Debug("TMongoWriter field " + fieldNames_[i] + ": " + kind + " (column type " +
                      columnTypes_[i].TypeName + ")");
}

const TSourceFieldType& TMongoWriter::ColumnType(std::size_t i) const {
    static const TSourceFieldType kUntyped;
    return i < columnTypes_.size() ? columnTypes_[i] : kUntyped;
}

int TMongoWriter::BatchSize() const { return connection_ ? connection_->BatchSize : 1; }

// Rows left over from a run that ended before its last flush are dropped.
// A Replace that cannot start (a refused drop) fails before any row.
void TMongoWriter::BeforeWork() {
    if (sender_.HasSent()) sender_.Wait();
    filling_.Clear();
    ClearReport();
    reckoning_.Clear();
    givenUp_ = false;
    destination_ = Collection;
    // A connection lost in an earlier run is dialled again here, once per
    // item; a loss during the item ends it instead (see Write).
    if (connection_) connection_->RedialIfClosed();
    if (LowerAscii(LoadType) == "replace") {
        if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
        replace_.Begin(*connection_, Collection, OnNotice);
        destination_ = replace_.Destination();
    }
    NewDocument();
}

void TMongoWriter::EndWork(TWorkEnd end) {
    // The scratch collection is dropped only once no batch is under way.
    if (sender_.HasSent()) sender_.Wait();
    if (end == TWorkEnd::Complete) {
        replace_.Commit();
        return;
    }
    filling_.Clear();
    if (replace_.UsesScratch()) givenUp_ = true;
    replace_.Abandon();
}

// The keys stay in place with empty values, so every document's keys come
// in field order and no row allocates a new document structure.
void TMongoWriter::BeginRecord() {
    document_->Clear();
    filling_.DropPendingValues();
}

void TMongoWriter::SetValue(int i, const std::string& text) {
    if (i < 0 || static_cast<std::size_t>(i) >= fieldNames_.size())
        throw std::out_of_range("TMongoWriter.SetValue: column #" + std::to_string(i + 1) +
                                " has no field name (" + std::to_string(fieldNames_.size()) +
                                " fields)");
    const auto position = static_cast<std::size_t>(i);
    const std::string& name = fieldNames_[position];
    // A batch's row may fail long after the reader moved on: its line of the
    // bad-rows file is kept with it.
    if (IsBatchMode()) filling_.AddValue(text);
    TSourceFieldKind kind = ColumnType(position).Kind;
    // A null at the top level is not saved: the document has no such key.
    if (text.empty()) {
        document_->SetItem(name, TVariant::Null());
    } else if (IsTypedKind(kind)) {
        document_->SetItem(name, TypedValue(kind, *fieldKinds_[position], text));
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
        SetPlainValue(position, text);
    }
}

// A character column keeps the letter case of "TRUE": only a source without
// types reads booleans in any case.
void TMongoWriter::SetPlainValue(std::size_t i, const std::string& text) {
    TFieldKinds& kinds = *fieldKinds_[i];
    DecideKinds(i, kinds, text);
    bool exactBool = ColumnType(i).Kind == TSourceFieldKind::Text;
    if (!kinds.DateFormat.empty())
        document_->SetItem(fieldNames_[i], DateValue(text, kinds.DateFormat));
    else
        document_->SetItem(fieldNames_[i], NumberValue(kinds.Number, text, exactBool));
}

void TMongoWriter::DecideKinds(std::size_t i, TFieldKinds& kinds, const std::string& text) const {
    if (kinds.DateDecided && kinds.Number != TNumberKind::Undecided) return;
    if (!kinds.DateDecided) {
        std::string format = dateParser_.DetectFormat(text);
        kinds.DateFormat = IsDateKindFormat(format) ? format : std::string();
        kinds.DateDecided = true;
    }
    if (kinds.Number == TNumberKind::Undecided) {
        const TSourceFieldType& type = ColumnType(i);
        TVariant value = DetectedValue(text, type.Kind == TSourceFieldKind::Text);
        switch (value.Type()) {
            case VT_I8:
                kinds.Number = TNumberKind::Int64;
                break;
            case VT_R8:
                kinds.Number = TNumberKind::Float;
                break;
            case VT_BOOL:
                kinds.Number = TNumberKind::Bool;
                break;
            default:
                kinds.Number = TNumberKind::NotNumber;
                break;
        }
        std::string kind = kinds.DateFormat.empty() ? NumberKindName(kinds.Number)
                                                    : "date \"" + kinds.DateFormat + "\"";
        std::string source =
            type.Kind == TSourceFieldKind::Text ? "column type " + type.TypeName : "no column type";
        TLog::GetLogger().Debug("TMongoWriter field " + fieldNames_[i] + ": " + kind + " (" +
                                source + ", decided by its first value)");
    }
}

TVariant TMongoWriter::TypedValue(TSourceFieldKind kind, TFieldKinds& kinds,
                                  const std::string& text) const {
    switch (kind) {
        case TSourceFieldKind::Integer:
        case TSourceFieldKind::Number:
            return ColumnNumberValue(text);
        case TSourceFieldKind::Float:
            return ColumnFractionValue(text);
        case TSourceFieldKind::Binary:
            return BinaryValue(text);
        default:
            // The reader's date texts have one form per column: its format is
            // detected once.
            if (!kinds.DateDecided) {
                std::string format = dateParser_.DetectFormat(text);
                kinds.DateFormat = IsCalendarFormat(format) ? format : std::string();
                kinds.DateDecided = true;
            }
            return kinds.DateFormat.empty() ? TVariant(text) : DateValue(text, kinds.DateFormat);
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
TVariant TMongoWriter::NumberValue(TNumberKind kind, const std::string& text,
                                   bool exactBool) const {
    switch (kind) {
        case TNumberKind::Int64: {
            std::int64_t value = 0;
            if (TryExactInt64(text, value)) return TVariant(static_cast<long long>(value));
            break;
        }
        case TNumberKind::Float: {
            // A whole number that a double cannot hold exactly keeps every
            // digit as a 64-bit integer.
            std::int64_t whole = 0;
            if (TryExactInt64(text, whole) && !DoubleHoldsExactly(whole))
                return TVariant(static_cast<long long>(whole));
            double value = 0;
            if (TryExactDouble(text, value)) return TVariant(value);
            break;
        }
        case TNumberKind::Bool: {
            bool value = false;
            if (TryBool(text, exactBool, value)) return TVariant(value);
            break;
        }
        default:
            return TVariant(text);
    }
    return DetectedValue(text, exactBool);
}

void TMongoWriter::Write() {
    if (!connection_) throw EMongoNotConnected("MongoWire: not connected");
    if (givenUp_)
        throw EMongoException("The Replace of collection " + Collection +
                              " was given up after a failure; the row is not written");
    if (!IsBatchMode()) {
        InsertOne();
        return;
    }
    ClearReport();
    // Only the pointer: the sender's thread may be using the wire.
    if (!connection_->Wire()) {
        // Reported as the batch's failed row, so that the row loop counts it.
        AddFailedRow(filling_.PendingLine(), "MongoWire: not connected");
        throw EDestinationLost(LostText("MongoWire: not connected"));
    }
    AddToBatch();
    if (filling_.Count() >= static_cast<std::size_t>(BatchSize()) ||
        filling_.Documents.size() >= BatchBytes())
        Dispatch();
    ThrowIfFailed();
}

TMongoWire* TMongoWriter::LiveWire() const {
    TMongoWire* wire = connection_ ? connection_->Wire() : nullptr;
    return wire && wire->Connected() ? wire : nullptr;
}

// A refused row is a failed row. Any other failure came while the insert
// was on its way, and a reply that does not add up tells nothing, so the
// row may or may not be stored; a failure that closed the connection ends
// the item.
void TMongoWriter::InsertOne() {
    TMongoWire* wire = LiveWire();
    if (!wire) throw EDestinationLost(LostText("MongoWire: not connected"));
    try {
        wire->Insert(destination_, document_);
    } catch (const EMongoUnknownWrite&) {
        reckoning_.MarkUnknownFate(1);
        throw;
    } catch (const EMongoCommandError&) {
        throw;
    } catch (const EMongoQueryError&) {
        throw;
    } catch (const std::exception& e) {
        reckoning_.MarkUnknownFate(1);
        if (wire->Connected()) throw;
        throw EDestinationLost(kLostMessage + std::string(" while a row was written (") +
                               e.what() + "): the row may or may not have been written.");
    }
    reckoning_.MarkAcknowledged(1);
}

void TMongoWriter::FlushBatch() {
    ClearReport();
    if (filling_.Count() > 0) Dispatch();
    CollectSent();
    ThrowIfFailed();
}

// A document that cannot be encoded fails its row at once.
void TMongoWriter::AddToBatch() {
    std::size_t before = filling_.Documents.size();
    try {
        SaveBSON(*document_, filling_.Documents, false);
    } catch (const std::exception& e) {
        filling_.Documents.resize(before);
        AddFailedRow(filling_.PendingLine(), e.what());
        return;
    }
    filling_.AddRow();
}

// Two batches at most are held: the one under way and the one being filled.
void TMongoWriter::Dispatch() {
    CollectSent();
    std::swap(filling_, sending_);
    filling_.Clear();
    sender_.Send(*connection_, destination_, sending_);
}

std::uint64_t TMongoWriter::MaxValueBytes() {
    const TMongoWire* wire = connection_ ? connection_->Wire() : nullptr;
    return wire ? static_cast<std::uint64_t>(wire->Limits().MaxBsonObjectSize) : 0;
}

std::size_t TMongoWriter::BatchBytes() const {
    const TMongoWire* wire = connection_ ? connection_->Wire() : nullptr;
    if (!wire) return BatchByteBudget;
    return std::min(BatchByteBudget, static_cast<std::size_t>(wire->Limits().MaxMessageSizeBytes));
}

void TMongoWriter::CollectSent() {
    if (!sender_.HasSent()) return;
    const TMongoBatchResult& result = sender_.Wait();
    ReckonSent(result);
    for (const TMongoWriteError& error : result.Outcome.Errors) {
        if (!error.Unknown) {
            AddFailedRow(sending_.Line(error.Index), error.Message);
            continue;
        }
        if (untrustedMessage_.empty()) untrustedMessage_ = error.Message;
        AddUnknownRow(error.Index, error.Message);
    }
    if (result.NotSent) {
        lostMessage_ = result.Failure;
        for (std::size_t i = 0; i < sending_.Count(); ++i)
            AddFailedRow(sending_.Line(i), result.Failure);
    }
    if (result.Lost) {
        lostMessage_ = result.Failure;
        for (std::size_t i = result.Outcome.Answered; i < sending_.Count(); ++i) {
            ++lostRows_;
            AddUnknownRow(i, "not known whether written, the connection was lost: " +
                                 result.Failure);
        }
    }
}

void TMongoWriter::ReckonSent(const TMongoBatchResult& result) {
    if (result.NotSent) return;
    const TMongoInsertOutcome& outcome = result.Outcome;
    reckoning_.MarkAcknowledged(static_cast<std::int64_t>(outcome.Answered) -
                                static_cast<std::int64_t>(outcome.Errors.size()));
    if (result.Lost)
        reckoning_.MarkUnknownFate(static_cast<std::int64_t>(sending_.Count() - outcome.Answered));
    reckoning_.MarkUnknownFate(
        std::count_if(outcome.Errors.begin(), outcome.Errors.end(),
                      [](const TMongoWriteError& error) { return error.Unknown; }));
}

void TMongoWriter::AddUnknownRow(std::size_t i, const std::string& message) {
    ++unknownRows_;
    AddFailedRow(sending_.Line(i), message);
}

namespace {

// The failed rows whose server message reaches the run log, per report.
constexpr std::size_t kDetailedRows = 20;

}  // namespace

void TMongoWriter::AddFailedRow(std::string_view line, const std::string& message) {
    ++failedRows_;
    if (failedRows_ > 1) failedLines_.append("\r\n");
    failedLines_.append(line);
    if (failedRows_ <= kDetailedRows)
        failedText_.append("Write Data Error, row ")
            .append(line)
            .append(": ")
            .append(message)
            .append("\r\n");
    else if (failedRows_ == kDetailedRows + 1)
        failedText_.append("(the server's messages of more failed rows are left out)\r\n");
}

void TMongoWriter::ClearReport() {
    if (failedRows_ == 0) return;
    failedRows_ = unknownRows_ = lostRows_ = 0;
    failedText_.clear();
    failedLines_.clear();
    lostMessage_.clear();
    untrustedMessage_.clear();
}

void TMongoWriter::ThrowIfFailed() const {
    if (failedRows_ == 0) return;
    std::string text;
    if (lostRows_ > 0)
        text = kLostMessage + std::string(" while a batch was written (") + lostMessage_ +
               "): " + std::to_string(lostRows_) +
               " rows may or may not have been written; they are in the bad-rows file. ";
    else if (!lostMessage_.empty())
        text = LostText(lostMessage_) + " ";
    if (unknownRows_ > lostRows_)
        text += "The server's reply to a batch does not add up (" + untrustedMessage_ + "): " +
                std::to_string(unknownRows_ - lostRows_) +
                " rows may or may not have been written; they are in the bad-rows file. ";
    std::size_t others = failedRows_ - unknownRows_;
    if (others > 0)
        text += std::to_string(others) +
                " rows of a batch were not written; they are in the "
                "bad-rows file.";
    if (!lostMessage_.empty()) throw EDestinationLost(text);
    throw EMongoException(text);
}

}  // namespace quarlen
