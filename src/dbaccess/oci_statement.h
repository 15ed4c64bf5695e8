// One prepared OCI statement: execution, the describe of a query's columns,
// the define buffers of an array fetch and the text of each fetched value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // A LOB longer than this (characters of a CLOB, bytes of a BLOB) fails
    // its value before any of it is read; 0 reads every LOB whole.
    void SetMaxLobLength(oraub8 length) { maxLobLength_ = length; }

private:
    void Describe();
    void DefineBuffers(ub4 fetchRows);
    void CheckTruncation(ub4 rows) const;
    void ReadLob(size_t column, ub4 row, std::string& out);
    void FreeLocators();

    TOciSession& session_;
    const TOciApi& api_;
    OCIStmt* stmt_ = nullptr;
    bool isQuery_ = false;
    bool exhausted_ = false;
    ub4 arraySize_ = 0;
    std::vector<TDBField> fields_;
    std::vector<TOciColumnBuffer> buffers_;
    std::vector<char> lobChunk_;
    oraub8 maxLobLength_ = 0;
};

}  // namespace quarlen::oci
