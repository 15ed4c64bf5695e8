// A forward-only query: rows are fetched on demand, in blocks of the fetch
// size, and every value is read as text; with typed defines, numbers and
// dates are also offered as typed values, their texts unchanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/typed_value.h"
#include "dbaccess/db_field.h"

namespace quarlen {

namespace oci {
class TOciStatement;
}

class TDBConnection;

class TDBQuery {
public:
    explicit TDBQuery(TDBConnection& connection);
    ~TDBQuery();
    TDBQuery(const TDBQuery&) = delete;
    TDBQuery& operator=(const TDBQuery&) = delete;

    TDBConnection& Connection() const { return connection_; }
    const std::string& SQL() const { return sql_; }
    void SetSQL(std::string sql) { sql_ = std::move(sql); }
    // Rows of each fetch and the prefetch count, 1 to 65535 (default 50).
    int FetchRows() const { return fetchRows_; }
    void SetFetchRows(int rows);
    // When on, RecordCount counts the rows of the query on the server.
    bool QueryRecCount() const { return queryRecCount_; }
    void SetQueryRecCount(bool on) { queryRecCount_ = on; }

    // From the next Open on: NUMBER, BINARY_FLOAT, BINARY_DOUBLE and DATE
    // columns are fetched in their own forms (see TypedValue). Off by default.
    void SetTypedDefines(bool on) { typedDefines_ = on; }

    // A LOB longer than this fails its value without being read (0: no limit).
    void SetMaxLobLength(std::uint64_t length);

    // Runs SQL, which must be a query, and stands on its first row.
    void Open();
    // Runs SQL: a query leaves its rows open as Open does, any other
    // statement runs and commits.
    void Execute();
    void Close();
    bool Active() const { return statement_ != nullptr; }

    // True when no current row exists: an empty result, or Next moved past the last row.
    bool Eof() const { return eof_; }
    void Next();
    // 1-based number of the current row; 0 before the first.
    int64_t RecNo() const { return recNo_; }

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    const TDBField& Field(int index) const;
    // -1 when no column has that name (compared without regard to case).
    int FieldIndex(const std::string& name) const;

    bool IsNull(int index) const;
    // The text of a value of the current row: NULL is "", RAW and BLOB
    // upper-case hexadecimal, CLOB and NCLOB their text. The reference
    // stays valid until the next call for the same column.
    const std::string& AsString(int index);
    // The typed value of the current row's column, with typed defines; false
    // for NULL, for other columns and for values whose text says what they
    // are (a BINARY_DOUBLE infinity).
    bool TypedValue(int index, TTypedValue& out) const;

    // With QueryRecCount: "select count(*) from (SQL)" on the server, asked
    // once per Open; without it: the rows fetched so far.
    int64_t RecordCount();
    // Rows changed by the last statement run through Execute.
    int64_t RowsAffected() const { return rowsAffected_; }

private:
    void Run(bool requireRows);
    void FetchBlock();
    size_t CheckedIndex(int index) const;

    TDBConnection& connection_;
    std::string sql_;
    int fetchRows_ = 50;
    bool queryRecCount_ = false;
    bool typedDefines_ = false;
    std::uint64_t maxLobLength_ = 0;
    std::unique_ptr<oci::TOciStatement> statement_;
    std::vector<TDBField> fields_;
    std::vector<std::string> values_;
    uint32_t blockRows_ = 0;
    uint32_t blockRow_ = 0;
    bool eof_ = true;
    int64_t recNo_ = 0;
    int64_t fetched_ = 0;
    int64_t rowsAffected_ = 0;
    std::optional<int64_t> recordCount_;
};

}  // namespace quarlen
