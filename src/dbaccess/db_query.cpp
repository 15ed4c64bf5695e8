/*
 * Runs one statement on the connection's session through a TOciStatement. Run creates and executes
 * it. For a query, Run keeps the statement, takes its fields, registers with the connection and
 * fetches the first block. For any other statement it only records the affected rows. The current
 * row is blockRow_ within the blockRows_ rows of the last block: Next advances it and fetches
 * again when the block is used up, and every value read goes to the statement at that position.
 * Close resets the whole cursor and unregisters; Run and a failed fetch both call it.
 */
#include "dbaccess/db_query.h"

#include <strings.h>

#include <stdexcept>

#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "dbaccess/oci_statement.h"

namespace quarlen {

namespace {

constexpr int kMaxFetchRows = 65535;

std::string Trimmed(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

}  // namespace

TDBQuery::TDBQuery(TDBConnection& connection) : connection_(connection) {}

TDBQuery::~TDBQuery() { Close(); }

void TDBQuery::SetFetchRows(int rows) {
    // Values such as 0 or 70000 are refused, and the fetch size stays as it was.
    if (rows < 1 || rows > kMaxFetchRows) {
        throw std::runtime_error("The fetch size must lie between 1 and 65535, not " +
                                 std::to_string(rows));
    }
    fetchRows_ = rows;
}

void TDBQuery::SetMaxLobLength(std::uint64_t length) {
    maxLobLength_ = length;
    // An open statement takes the new limit at once; otherwise it is applied on the next Run.
    if (statement_) statement_->SetMaxLobLength(length);
}

void TDBQuery::Open() { Run(true); }

void TDBQuery::Execute() { Run(false); }

void TDBQuery::Run(bool requireRows) {
    // Closing first releases and unregisters any previous statement and drops the cached count, so
    // each Open starts from scratch.
    Close();
    rowsAffected_ = 0;
    try {
        auto statement = std::make_unique<oci::TOciStatement>(connection_.Session(), sql_);
        // The check comes before Execute, so Open never runs a statement that is not a query.
        if (requireRows && !statement->IsQuery()) {
            throw EDatabaseError("opening query",
                                 "The statement is not a query and returns no rows");
        }
        statement->SetMaxLobLength(maxLobLength_);
        statement->SetTypedDefines(typedDefines_);
        statement->Execute(static_cast<oci::ub4>(fetchRows_));
        if (!statement->IsQuery()) {
            rowsAffected_ = statement->RowsAffected();
            return;
        }
        // The statement is kept only for a query whose execution succeeded.
        statement_ = std::move(statement);
        fields_ = statement_->Fields();
        values_.assign(fields_.size(), std::string());
        // Registration precedes the first fetch; if that fetch fails, FetchBlock closes the query,
        // which unregisters it again.
        connection_.Register(this);
        FetchBlock();
        // RecNo is 1 when a first row exists and 0 for an empty result.
        recNo_ = eof_ ? 0 : 1;
    } catch (const EDatabaseError& e) {
        Close();
        // Any database failure leaves the query closed and rethrows the error with the SQL
        // attached.
        throw e.WithStatement(sql_);
    }
}

void TDBQuery::Close() {
    if (statement_) connection_.Unregister(this);
    statement_.reset();
    fields_.clear();
    values_.clear();
    blockRows_ = blockRow_ = 0;
    eof_ = true;
    recNo_ = 0;
    fetched_ = 0;
    recordCount_.reset();
}

// A failed fetch closes the query: its cursor is of no further use.
void TDBQuery::FetchBlock() {
    try {
        blockRows_ = statement_->FetchBlock();
    } catch (...) {
        Close();
        throw;
    }
    blockRow_ = 0;
    fetched_ += blockRows_;
    eof_ = blockRows_ == 0;
}

void TDBQuery::Next() {
    if (eof_) return;
    // With a block of 50 rows at blockRow_ 49, Next makes it 50 and fetches the next block. A
    // fetch that returns 0 rows sets eof_, and recNo_ then keeps the last row's number.
    if (++blockRow_ >= blockRows_) FetchBlock();
    if (!eof_) ++recNo_;
}

size_t TDBQuery::CheckedIndex(int index) const {
    if (index < 0 || index >= FieldCount()) {
        throw std::out_of_range("Column index " + std::to_string(index) + " is out of range (" +
                                std::to_string(FieldCount()) + " columns)");
    }
    return static_cast<size_t>(index);
}

const TDBField& TDBQuery::Field(int index) const { return fields_[CheckedIndex(index)]; }

int TDBQuery::FieldIndex(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (strcasecmp(fields_[i].Name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
    }
    return -1;
}

bool TDBQuery::IsNull(int index) const {
    size_t column = CheckedIndex(index);
    if (eof_) throw EDatabaseError("reading a value", "The query has no current row");
    return statement_->IsNull(column, blockRow_);
}

const std::string& TDBQuery::AsString(int index) {
    size_t column = CheckedIndex(index);
    if (eof_) throw EDatabaseError("reading a value", "The query has no current row");
    // ValueText fills the column's own buffer in values_, which is why the returned reference
    // lasts only until the next read of that column.
    statement_->ValueText(column, blockRow_, values_[column]);
    return values_[column];
}

bool TDBQuery::TypedValue(int index, TTypedValue& out) const {
    size_t column = CheckedIndex(index);
    if (eof_) throw EDatabaseError("reading a value", "The query has no current row");
    return statement_->TypedValue(column, blockRow_, out);
}

int64_t TDBQuery::RecordCount() {
    // fetched_ counts whole blocks, so right after Open with fetch size 50 on a 200-row result
    // this gives 50, not 1.
    if (!queryRecCount_) return fetched_;
    if (!recordCount_) {
        TDBQuery counter(connection_);
        // "select * from T\n" becomes "select count(*) from (select * from T)". The count is
        // cached until Close, which each Open calls. The helper query closes and unregisters
        // itself when it goes out of scope.
        counter.SetSQL("select count(*) from (" + Trimmed(sql_) + ")");
        counter.SetFetchRows(1);
        try {
            counter.Open();
            recordCount_ = std::stoll(counter.AsString(0));
        } catch (const EDatabaseError& e) {
            // The server's message and code are kept, but the action becomes "counting records"
            // and the attached statement is the count query.
            throw EDatabaseError("counting records", e.Message(), e.ErrorCode(), counter.SQL());
        }
    }
    return *recordCount_;
}

}  // namespace quarlen
