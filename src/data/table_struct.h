// The column structure of a source: names, database types, date formats and
// the column data types derived from a sample of rows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/data_reader.h"

namespace quarlen {

class TDateFormatParser;

enum class TFieldType { String, Memo, Integer, Float, DateTime, TimeStamp };

// "ftString", "ftMemo", "ftInteger", "ftFloat", "ftDateTime", "ftTimeStamp".
std::string FieldTypeName(TFieldType type);

// Ordered "name=value" lines; names are found without regard to case.
class TNameValueList {
public:
    struct TLine {
        std::string Name;
        std::string Value;
    };

    bool Empty() const { return lines_.empty(); }
    size_t Count() const { return lines_.size(); }
    void Clear() { lines_.clear(); }
    const TLine& operator[](size_t i) const { return lines_[i]; }
    TLine& operator[](size_t i) { return lines_[i]; }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

    void Add(std::string name, std::string value);
    // Replaces the value of the first line of that name, or adds a line.
    void SetValue(const std::string& name, std::string value);
    // The value of the first line of that name, or "".
    std::string Value(const std::string& name) const;
    // -1 when no line has that name.
    int IndexOfName(const std::string& name) const;

private:
    std::vector<TLine> lines_;
};

struct TLessNoCase {
    bool operator()(const std::string& a, const std::string& b) const;
};

// The value of a DateFormats line that asks for detection (any case).
inline constexpr const char* kAutoDetectDateFormat = "auto detect";

class TTableStruct {
public:
    TTableStruct();
    virtual ~TTableStruct();
    TTableStruct(const TTableStruct&) = delete;
    TTableStruct& operator=(const TTableStruct&) = delete;

    std::string DBType;
    // field name = date format; "auto detect" asks ReadSourceSample to detect it.
    TNameValueList DateFormats;
    std::vector<std::string> FieldNames;
    // field name = database type name.
    TNameValueList FieldDBTypes;
    std::map<std::string, TFieldType, TLessNoCase> FieldTypes;
    std::string SchemaName;
    std::string TableName;

    TDateFormatParser& DateParser() { return *dateParser_; }

    void Clear();
    // A different kind replaces the date parser by the kind's parser.
    void SetDBType(const std::string& kind);
    void SetFieldNames(const std::vector<std::string>& names) { FieldNames = names; }
    // One "name=ftType" line per field, in field order.
    TNameValueList GetFieldTypesText() const;
    bool NeedDetectDateFormats() const;
    // Replaces every "auto detect" date format by the format detected in the sample.
    void ReadSourceSample(const TSampleRows& rows);
    // Derives FieldTypes from the sample.
    void ReadSourceSampleForFieldTypes(const TSampleRows& rows);

private:
    TFieldType DetectFieldType(const TSampleRows& rows, size_t column);

    std::unique_ptr<TDateFormatParser> dateParser_;
};

// Creates the date parser of a database kind. The database convert object
// factory installs one that creates the kind's parser by name; without it,
// and for the empty kind, every kind gets the generic parser.
using TDateFormatParserCreator =
    std::function<std::unique_ptr<TDateFormatParser>(const std::string& kind)>;
void SetDateFormatParserCreator(TDateFormatParserCreator creator);
std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& kind);

// Sample-value tests of the type detection; empty and "N/A" values are not
// passed to them.
bool IsInt32Text(const std::string& text);
bool IsFloatText(const std::string& text);

}  // namespace quarlen
