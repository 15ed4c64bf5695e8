// Oracle's side of values in the test OCI library: declared type names, the
// text Oracle gives numbers, NLS date formats and ISO date-time texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "oci_defs.h"

namespace quarlen::fakeoci {

// An Oracle error; the text is the whole "ORA-nnnnn: ..." message.
struct OraError {
    sb4 code;
    std::string text;
};
OraError MakeOraError(sb4 code, const std::string& message);
[[noreturn]] void Fail(sb4 code, const std::string& message);

enum class TypeKind {
    Varchar,
    Char,
    Number,
    BinaryFloat,
    BinaryDouble,
    Date,
    Timestamp,
    TimestampTZ,
    TimestampLTZ,
    Clob,
    Blob,
    Raw,
    Long,
    LongRaw
};

struct OracleType {
    TypeKind kind = TypeKind::Varchar;
    bool national = false;
    bool charSemantics = false;
    int length = 4000;  // characters or bytes of VARCHAR2, CHAR, RAW
    int precision = 0;  // NUMBER and FLOAT; 0 when not declared
    int scale = -127;   // -127 when not declared
    bool integerAlias = false;
    int fraction = 6;  // fractional seconds of TIMESTAMP types
};

// The type of a column declared with an Oracle type name ("NUMBER(10,2)",
// "TIMESTAMP(3) WITH TIME ZONE"); an empty or unknown name is VARCHAR2(4000).
OracleType ParseOracleType(std::string_view declared);
ub2 DescribeTypeCode(const OracleType& type);
ub2 DescribeDataSize(const OracleType& type);
// DATA_TYPE as the catalogue shows it ("NUMBER", "TIMESTAMP(3) WITH TIME ZONE").
std::string CatalogTypeName(const OracleType& type);
bool IsTextType(const OracleType& type);
bool IsBinaryType(const OracleType& type);

// A NUMBER as Oracle turns it into text: no trailing zeros, no zero before
// the decimal separator (.5, -.25).
void AppendNumberText(double value, char decimalSeparator, std::string& out);
void AppendIntegerText(int64_t value, std::string& out);

// A number as decimal digits: 0.<digits> times ten to the power exponent,
// no leading or trailing zeros (none for zero).
struct DecimalDigits {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};
DecimalDigits DigitsOfInteger(int64_t value);
// The shortest digits that read back as the same double.
DecimalDigits DigitsOfDouble(double value);
// "[+-]digits[.digits][E[+-]digits]"; ORA-01722 for any other text.
DecimalDigits DigitsOfText(std::string_view text);
// Oracle's NUMBER bytes, rounded to 40 significant digits as Oracle keeps
// them (ORA-01426 past its range), after their length byte: a VARNUM.
std::string VarnumBytes(const DecimalDigits& number);
// The seven bytes of a DATE: century and year of the century plus 100,
// month, day, hour, minute and second plus 1.
std::string OracleDateBytes(int year, int month, int day, int hour, int minute, int second);

struct DateTimeValue {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int nanos = 0;
    bool hasOffset = false;
    int offsetMinutes = 0;
};

// "YYYY-MM-DD[( |T)HH:MI[:SS[.f...]]][ ][Z|+HH:MM|-HH:MM]".
bool ParseIsoDateTime(std::string_view text, DateTimeValue& out);
// The same instant seen at another UTC offset.
DateTimeValue AtOffset(const DateTimeValue& value, int offsetMinutes);
std::string IsoText(const DateTimeValue& value);

struct FormatElement {
    enum Kind {
        Literal,
        Year4,
        Year2,
        Month,
        MonthAbbrev,
        Day,
        Hour24,
        Hour12,
        Minute,
        Second,
        Fraction,
        Meridian,
        Radix,
        TzHour,
        TzMinute,
        TzRegion
    };
    Kind kind = Literal;
    std::string text;    // literal text
    int digits = 0;      // FF1-FF9; 0 = the type's precision
    int letterCase = 0;  // MON: 0 upper, 1 capitalised, 2 lower
};
using DateFormat = std::vector<FormatElement>;

// Throws ORA-01821 for an element outside YYYY YY RR MM MON DD HH24 HH12 HH
// MI SS FF[1-9] AM PM X TZH TZM TZR, quoted literals and punctuation.
DateFormat ParseDateFormat(std::string_view format);
void RenderDateTime(const DateFormat& format, const DateTimeValue& value, int typeFraction,
                    std::string& out);

// "+02:00", "-05:30", "UTC", "GMT": the offset in minutes; ORA-01882 otherwise.
int ParseTimeZone(std::string_view text);

std::string Upper(std::string_view text);

}  // namespace quarlen::fakeoci
