/*
 * Keeps a source's field names and per-field lists and derives column types and date formats from
 * a sample of rows. TTableStruct owns a date parser made by CreateDateFormatParser for its
 * database kind, and SetDBType replaces that parser when the kind changes. ReadSourceSample fills
 * in "auto detect" date formats with that parser, and ReadSourceSampleForFieldTypes classifies
 * each field through DetectFieldType. Both read a field's sample column by its position in
 * FieldNames and take the column count from the first sample row.
 */
#include "data/table_struct.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "data/date_format_parser.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Values of this many characters or more make a column a memo.
constexpr size_t kMemoLength = 256;

// Function-local static, so the creator exists at its first use whatever the order of static
// initialisation.
TDateFormatParserCreator& ParserCreator() {
    static TDateFormatParserCreator creator;
    return creator;
}

// Optional sign, then digits only; from_chars takes no "+".
template <typename Number>
bool ParsesWhole(const std::string& text, Number& value) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    // A sign after "+" is refused, since from_chars would accept the "-5" left after stripping:
    // "+-5" fails.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && *begin == '-') return false;
    }
    if (begin == end) return false;
    auto [stop, error] = std::from_chars(begin, end, value);
    // Only a parse covering the whole text counts: "12a" fails, and so does "1.5" read as an
    // integer; an out-of-range value fails with an error.
    return error == std::errc() && stop == end;
}

bool IsSkippedSampleValue(const std::string& value) {
    // "N/A" matches in any letter case.
    return value.empty() || SameTextAscii(value, "N/A");
}

// A value the date parser found a usable format for: not an undetected text,
// not a spreadsheet serial number, and none of the digit-only formats that
// plain numbers match.
bool IsUsableDateFormat(const std::string& format) {
    std::string upper = UpperAscii(format);
    // Rejects "Cannot Detect" in any case and any format containing "EXCEL"; "yyyymm" and "yymmdd"
    // are refused so that a column of numbers such as 202104 is not typed as dates.
    return upper != "CANNOT DETECT" && upper.find("EXCEL") == std::string::npos &&
           format != "yyyymm" && format != "yymmdd";
}

}  // namespace

std::string FieldTypeName(TFieldType type) {
    switch (type) {
        case TFieldType::Memo:
            return "ftMemo";
        case TFieldType::Integer:
            return "ftInteger";
        case TFieldType::Float:
            return "ftFloat";
        case TFieldType::DateTime:
            return "ftDateTime";
        case TFieldType::TimeStamp:
            return "ftTimeStamp";
        case TFieldType::String:
            break;
    }
    // String, and any value outside the enumerators, falls through to "ftString".
    return "ftString";
}

void TNameValueList::Add(std::string name, std::string value) {
    lines_.push_back({std::move(name), std::move(value)});
}

void TNameValueList::SetValue(const std::string& name, std::string value) {
    int index = IndexOfName(name);
    if (index < 0)
        Add(name, std::move(value));
    else
        lines_[static_cast<size_t>(index)].Value = std::move(value);
}

std::string TNameValueList::Value(const std::string& name) const {
    int index = IndexOfName(name);
    return index < 0 ? std::string() : lines_[static_cast<size_t>(index)].Value;
}

int TNameValueList::IndexOfName(const std::string& name) const {
    for (size_t i = 0; i < lines_.size(); ++i)
        if (SameTextAscii(lines_[i].Name, name)) return static_cast<int>(i);
    return -1;
}

bool TLessNoCase::operator()(const std::string& a, const std::string& b) const {
    // Compares lower-case copies, so FieldTypes treats "Id" and "ID" as one key.
    return LowerAscii(a) < LowerAscii(b);
}

void SetDateFormatParserCreator(TDateFormatParserCreator creator) {
    ParserCreator() = std::move(creator);
}

std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& kind) {
    // The empty kind skips the installed creator; a creator that returns null also falls back to
    // the generic parser.
    if (!kind.empty() && ParserCreator()) {
        if (auto parser = ParserCreator()(kind)) return parser;
    }
    return std::make_unique<TDateFormatParser>();
}

bool IsInt32Text(const std::string& text) {
    std::int32_t value = 0;
    return ParsesWhole(text, value);
}

bool IsFloatText(const std::string& text) {
    std::int64_t whole = 0;
    // Integer texts count first, including values beyond 32 bits such as "3000000000".
    if (ParsesWhole(text, whole)) return true;
    double value = 0;
    // Infinity and NaN spellings are words, not numbers of a column.
    return ParsesWhole(text, value) && std::isfinite(value);
}

TTableStruct::TTableStruct() : dateParser_(CreateDateFormatParser("")) {}

TTableStruct::~TTableStruct() = default;

void TTableStruct::Clear() {
    // DBType and the date parser are kept.
    SchemaName.clear();
    TableName.clear();
    DateFormats.Clear();
    FieldNames.clear();
    FieldDBTypes.Clear();
    FieldTypes.clear();
}

void TTableStruct::SetDBType(const std::string& kind) {
    // The same kind keeps the current parser; DBType starts empty, which matches the generic
    // parser made by the constructor.
    if (kind == DBType) return;
    DBType = kind;
    dateParser_ = CreateDateFormatParser(kind);
}

TNameValueList TTableStruct::GetFieldTypesText() const {
    TNameValueList lines;
    for (const std::string& name : FieldNames) {
        auto found = FieldTypes.find(name);
        lines.Add(name,
                  FieldTypeName(found == FieldTypes.end() ? TFieldType::String : found->second));
    }
    return lines;
}

bool TTableStruct::NeedDetectDateFormats() const {
    for (const auto& line : DateFormats)
        if (SameTextAscii(line.Value, kAutoDetectDateFormat)) return true;
    return false;
}

void TTableStruct::ReadSourceSample(const TSampleRows& rows) {
    if (DateFormats.Empty() || rows.empty()) return;
    size_t columnCount = rows.front().size();
    for (size_t line = 0; line < DateFormats.Count(); ++line) {
        if (!SameTextAscii(DateFormats[line].Value, kAutoDetectDateFormat)) continue;
        const std::string& name = DateFormats[line].Name;
        int index = -1;
        for (size_t i = 0; i < FieldNames.size() && index < 0; ++i)
            if (SameTextAscii(FieldNames[i], name)) index = static_cast<int>(i);
        // A format for a field the source does not have stays as it is.
        if (index < 0) continue;
        // A field whose position is past the first row's width throws; index 3 with 3 columns
        // fails because 3 + 1 > 3.
        if (static_cast<size_t>(index) + 1 > columnCount)
            throw std::runtime_error("TTableStruct.ReadSourceSample, FieldName: " + name +
                                     " FieldIndex: " + std::to_string(index) + " > " +
                                     " Source Column Count: " + std::to_string(columnCount) +
                                     " - 1");
        // The detected text, possibly "Cannot Detect", replaces "auto detect", so
        // NeedDetectDateFormats no longer counts this line.
        DateFormats[line].Value = dateParser_->DetectColumnFormat(rows, static_cast<size_t>(index));
    }
}

void TTableStruct::ReadSourceSampleForFieldTypes(const TSampleRows& rows) {
    FieldTypes.clear();
    // Every field starts as String, so with no rows the map still names each field.
    for (const std::string& name : FieldNames) FieldTypes[name] = TFieldType::String;
    if (rows.empty()) return;
    size_t columnCount = rows.front().size();
    for (size_t i = 0; i < FieldNames.size(); ++i) {
        if (i + 1 > columnCount)
            throw std::runtime_error(
                "TTableStruct.ReadSourceSampleForFieldTypes, FieldName: " + FieldNames[i] +
                " FieldIndex: " + std::to_string(i) + " > " +
                " Source Column Count: " + std::to_string(columnCount) + " - 1");
        FieldTypes[FieldNames[i]] = DetectFieldType(rows, i);
    }
}

TFieldType TTableStruct::DetectFieldType(const TSampleRows& rows, size_t column) {
    // Rows shorter than the first one count as empty in the missing columns.
    auto valueOf = [&](const TSampleRow& row) -> const std::string* {
        return column < row.size() ? &row[column] : nullptr;
    };
    for (const TSampleRow& row : rows) {
        const std::string* value = valueOf(row);
        // Memo is decided before any date or number test: one value of 256 UTF-8 characters or
        // more suffices.
        if (value && Utf8Length(*value) >= kMemoLength) return TFieldType::Memo;
    }
    std::string format = dateParser_->DetectColumnFormat(rows, column);
    if (IsUsableDateFormat(format)) {
        std::string normalized = dateParser_->ToDbFormat(format);
        // A database format holding "ff" carries fractions of a second, hence TimeStamp.
        return normalized.find("ff") != std::string::npos ? TFieldType::TimeStamp
                                                          : TFieldType::DateTime;
    }
    bool anyValue = false, allInt = true, allFloat = true;
    for (const TSampleRow& row : rows) {
        const std::string* value = valueOf(row);
        if (!value || IsSkippedSampleValue(*value)) continue;
        anyValue = true;
        allInt = allInt && IsInt32Text(*value);
        allFloat = allFloat && IsFloatText(*value);
        // A value that is no float is no 32-bit integer either, so neither result can change and
        // the scan stops.
        if (!allFloat) break;
    }
    if (!anyValue) return TFieldType::String;
    if (allInt) return TFieldType::Integer;
    // Values "1", "", "2.5" give Float; "1", "N/A", "7" give Integer; "1", "x" give String.
    return allFloat ? TFieldType::Float : TFieldType::String;
}

}  // namespace quarlen
