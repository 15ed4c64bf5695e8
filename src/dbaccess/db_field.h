// The description of one result column of a query.
#pragma once

#include <string>

namespace quarlen {

enum class TDBFieldType {
    String,       // VARCHAR2, NVARCHAR2, ROWID, INTERVAL (read as text)
    FixedChar,    // CHAR, NCHAR: the text keeps its padding blanks
    Integer,      // NUMBER(p,0) with p <= 9
    LargeInt,     // NUMBER(p,0) with 9 < p <= 18
    Float,        // other NUMBER, FLOAT, BINARY_FLOAT, BINARY_DOUBLE
    DateTime,     // DATE
    TimeStamp,    // TIMESTAMP
    TimeStampTZ,  // TIMESTAMP WITH (LOCAL) TIME ZONE: the UTC instant with "Z"
    Bytes,        // RAW: upper-case hexadecimal text
    Memo,         // CLOB, NCLOB, LONG
    Blob          // BLOB, LONG RAW: upper-case hexadecimal text
};

struct TDBField {
    std::string Name;
    TDBFieldType DataType = TDBFieldType::String;
    int OracleType = 0;  // the describe's data type code
    int Size = 0;        // characters of a text column, bytes of a RAW column
    int Precision = 0;
    int Scale = 0;
};

}  // namespace quarlen
