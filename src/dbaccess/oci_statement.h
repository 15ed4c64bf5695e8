// One prepared OCI statement: execution, the describe of a query's columns,
// the define buffers of an array fetch and the text of each fetched value.
// With typed defines, numbers and dates arrive as the database's own bytes
// (a VARNUM, a C float or double, the seven DATE bytes) and are handed over
// as typed values; their texts are written from those bytes exactly as the
// session formats would give them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/typed_value.h"
#include "dbaccess/db_field.h"
#include "dbaccess/oci_session.h"

namespace quarlen::oci {

// The define buffer of one result column for an array fetch.
struct TOciColumnBuffer {
    ub2 DefineType = SQLT_CHR;
    ub1 CharsetForm = SQLCS_IMPLICIT;
    sb4 Size = 0;  // bytes of one row's value
    std::vector<char> Data;
    std::vector<sb2> Indicators;
    std::vector<ub2> Lengths;
    std::vector<ub2> ReturnCodes;
    std::vector<OCILobLocator*> Locators;
};

class TOciStatement {
public:
    // Prepares the text; nothing reaches the server before Execute.
    TOciStatement(TOciSession& session, const std::string& sql);
    ~TOciStatement();
    TOciStatement(const TOciStatement&) = delete;
    TOciStatement& operator=(const TOciStatement&) = delete;

    bool IsQuery() const { return isQuery_; }
    // Before Execute: define NUMBER, BINARY_FLOAT, BINARY_DOUBLE and DATE
    // columns in their own forms rather than as text.
    void SetTypedDefines(bool on) { typedDefines_ = on; }

    // Runs the statement. A query gets fetchRows as its prefetch count and as
    // the rows of each array fetch, its columns described and its buffers
    // defined; no row is fetched yet. Other statements commit on success.
    void Execute(ub4 fetchRows);
    int64_t RowsAffected() const;

    const std::vector<TDBField>& Fields() const { return fields_; }

    // Fetches the next block of rows into the buffers; the number of rows
    // in it, 0 once the result is exhausted.
    ub4 FetchBlock();

    bool IsNull(size_t column, ub4 row) const;
    // Replaces out by the text of a value of the current block.
    void ValueText(size_t column, ub4 row, std::string& out);
    // The typed value of a column defined in its own form; false for other
    // columns, for NULL, and for values that have no typed form (a
    // BINARY_DOUBLE infinity), whose text tells what they are.
    bool TypedValue(size_t column, ub4 row, TTypedValue& out) const;
    // A LOB longer than this (characters of a CLOB, bytes of a BLOB) fails
    // its value before any of it is read; 0 reads every LOB whole.
    void SetMaxLobLength(oraub8 length) { maxLobLength_ = length; }

private:
    void Describe();
    void DefineBuffers(ub4 fetchRows);
    void CheckTruncation(ub4 rows) const;
    void ReadLob(size_t column, ub4 row, std::string& out);
    const unsigned char* ValueBytes(size_t column, ub4 row) const;
    // The value of a typed define; raises for bytes that are no value.
    void DecodeTyped(size_t column, ub4 row, TTypedValue& out, bool& hasTypedForm) const;
    void FreeLocators();

    TOciSession& session_;
    const TOciApi& api_;
    OCIStmt* stmt_ = nullptr;
    bool isQuery_ = false;
    bool exhausted_ = false;
    bool typedDefines_ = false;
    ub4 arraySize_ = 0;
    std::vector<TDBField> fields_;
    std::vector<TOciColumnBuffer> buffers_;
    std::vector<char> lobChunk_;
    oraub8 maxLobLength_ = 0;
};

}  // namespace quarlen::oci
