// Executing statements and fetching rows into the caller's define buffers,
// with each value turned into the form Oracle hands to an OCI client.
#include <cstdlib>
#include <cstring>

#include "fake_handles.h"

namespace quarlen::fakeoci {

// Finalizing here means a statement freed in the middle of a fetch still releases its SQLite
// cursor.
Stmt::~Stmt() { CloseCursor(); }

// This can run any number of times: with no cursor it only clears rowPending. OpenCursor calls it
// first, so re-executing a query drops the previous result set before the new one is prepared.
void Stmt::CloseCursor() {
    if (cursor != nullptr) sqlite3_finalize(cursor);
    cursor = nullptr;
    rowPending = false;
}

namespace {

// Every link from the statement to its database must be present; a missing service context,
// session or database each raises ORA-03114.
Database& SessionDatabase(const Stmt& stmt) {
    if (stmt.svc == nullptr || stmt.svc->session == nullptr || !stmt.svc->session->database) {
        Fail(3114, "not connected to ORACLE");
    }
    return *stmt.svc->session->database;
}

// Moves the cursor one row and records in rowPending whether a row is now waiting to be copied
// out. DONE clears the flag. Any other result code is raised through the database's SQLite error
// path, and by then rowPending is already false.
void Step(Stmt& stmt, Database& db) {
    int rc = sqlite3_step(stmt.cursor);
    stmt.rowPending = rc == SQLITE_ROW;
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) db.FailWithSqliteError();
}

// Result columns keep the Oracle type their table column was declared with;
// an expression takes its type from its first value, as SQLite has no other.
Column DescribeColumn(const Stmt& stmt, int i) {
    Column column;
    column.name = sqlite3_column_name(stmt.cursor, i);
    // A column named "SYSDATE()" or "SYSTIMESTAMP()" loses its last two characters, so "SYSDATE()"
    // becomes "SYSDATE". Its type is then fixed as DATE or TIMESTAMP(6) WITH TIME ZONE without
    // looking at the value.
    if (column.name == "SYSDATE()" || column.name == "SYSTIMESTAMP()") {
        column.name.resize(column.name.size() - 2);
        column.type =
            ParseOracleType(column.name == "SYSDATE" ? "DATE" : "TIMESTAMP(6) WITH TIME ZONE");
        return column;
    }
    // SQLite reports a declared type only for a column read straight from a table column, and that
    // type wins over the stored value.
    const char* declared = sqlite3_column_decltype(stmt.cursor, i);
    if (declared != nullptr) {
        column.type = ParseOracleType(declared);
        return column;
    }
    // With no row pending the storage counts as NULL. So an expression over an empty result, like
    // one holding a text value, keeps the Column's default type.
    int storage = stmt.rowPending ? sqlite3_column_type(stmt.cursor, i) : SQLITE_NULL;
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        column.type = ParseOracleType("NUMBER");
    } else if (storage == SQLITE_BLOB) {
        column.type = ParseOracleType("RAW(2000)");
    }
    return column;
}

// "select count(...) from (<query>)", the product's count of a query's rows.
bool IsCountOfQuery(const std::string& text) {
    // The test ignores case and leading whitespace. "  select count(*) from (select ...)" matches,
    // but "select count(*) from t" does not, because "FROM (" must appear somewhere.
    std::string upper = Upper(text);
    std::size_t start = upper.find_first_not_of(" \t\r\n");
    return start != std::string::npos && upper.compare(start, 13, "SELECT COUNT(") == 0 &&
           upper.find("FROM (") != std::string::npos;
}

// The count as a source that changed between the count and the read gives it.
std::string ShiftedCount(const std::string& sql, long shift) {
    // The shift is parenthesised so a negative one adds cleanly, and MAX keeps the result at zero
    // or above. A count of 2 reads 0 with shift -3 and 6 with shift 4.
    return "SELECT MAX(0, (" + sql + ") + (" + std::to_string(shift) + "))";
}

void OpenCursor(Stmt& stmt, Database& db, ub4 iters) {
    // The order matters. The old cursor and columns go first. The first Step leaves row one
    // pending, so DescribeColumn can read its storage types and FetchRows can start from it.
    // executed is set before the prefetch because FetchRows refuses an unexecuted statement.
    stmt.CloseCursor();
    stmt.columns.clear();
    std::string sql = TranslateStatement(stmt.text, db.CurrentSchema());
    // Only a count-of-query statement picks up the database's count shift, and the check runs on
    // the untranslated text.
    long shift = IsCountOfQuery(stmt.text) ? db.CountShift() : 0;
    stmt.cursor = db.Prepare(shift == 0 ? sql : ShiftedCount(sql, shift));
    Step(stmt, db);
    int count = sqlite3_column_count(stmt.cursor);
    for (int i = 0; i < count; ++i) stmt.columns.push_back(DescribeColumn(stmt, i));
    stmt.executed = true;
    // An iteration count of zero executes and describes without fetching. Any truncation flag from
    // this prefetch is dropped.
    if (iters > 0) {
        bool truncated = false;
        FetchRows(stmt, iters, &truncated);
    }
}

void RunCommand(Stmt& stmt, Database& db) {
    const std::string& schema = db.CurrentSchema();
    // ALTER SESSION settings are applied one by one, in the order written. A block runs one
    // Execute per statement, so a failing statement stops the ones after it. Only INSERT, UPDATE
    // and DELETE record Execute's result as rowCount.
    switch (stmt.kind) {
        case StatementKind::AlterSession:
            for (const SessionSetting& setting : ParseAlterSession(stmt.text))
                db.ApplySetting(setting);
            break;
        case StatementKind::Begin:
        case StatementKind::Declare:
            for (const std::string& statement : SplitPlsqlBlock(stmt.text)) {
                db.Execute(TranslateStatement(statement, schema));
            }
            break;
        case StatementKind::Insert:
        case StatementKind::Update:
        case StatementKind::Delete:
            stmt.rowCount = static_cast<ub4>(db.Execute(TranslateStatement(stmt.text, schema)));
            break;
        default: {
            // The test is a prefix match on the upper-cased text, so "commit work" and "Rollback"
            // are both skipped.
            std::string upper = Upper(stmt.text);
            // Every statement commits here, so transaction control has nothing to do.
            if (upper.rfind("COMMIT", 0) == 0 || upper.rfind("ROLLBACK", 0) == 0) break;
            db.Execute(TranslateStatement(stmt.text, schema));
        }
    }
}

// Writes upper-case digits, high nibble first: byte 0x1F becomes "1F".
void AppendHex(const unsigned char* bytes, size_t size, std::string& out) {
    static const char digits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 0x0F];
    }
}

// Returns -1 for anything that is not a hexadecimal digit of either case; callers treat that as
// ORA-01465.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string_view StoredText(sqlite3_stmt* cursor, int i) {
    // The text is fetched before its byte count, so the count measures the text form. A null
    // pointer is replaced by an empty string. The view points into SQLite's buffer, so it must be
    // used before the cursor moves.
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(cursor, i));
    return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(cursor, i))};
}

DateTimeValue StoredDateTime(sqlite3_stmt* cursor, int i) {
    // Date and time columns are expected as ISO text. Any other storage class, or text that
    // ParseIsoDateTime rejects, raises ORA-01861.
    DateTimeValue value;
    if (sqlite3_column_type(cursor, i) != SQLITE_TEXT ||
        !ParseIsoDateTime(StoredText(cursor, i), value)) {
        Fail(1861, "literal does not match format string");
    }
    return value;
}

// The bytes of a RAW or BLOB value; a text stored there is read as hexadecimal,
// as Oracle converts a character value into RAW.
void AppendBytes(const Column& column, sqlite3_stmt* cursor, int i, std::string& out) {
    if (!IsBinaryType(column.type)) Fail(932, "inconsistent datatypes: expected BINARY got CHAR");
    if (sqlite3_column_type(cursor, i) == SQLITE_BLOB) {
        const void* blob = sqlite3_column_blob(cursor, i);
        out.append(static_cast<const char*>(blob),
                   static_cast<size_t>(sqlite3_column_bytes(cursor, i)));
        return;
    }
    // Hex text accepts both digit cases: "0aFF" yields bytes 0x0A and 0xFF. An odd length or a
    // non-hex character raises ORA-01465.
    std::string_view hex = StoredText(cursor, i);
    if (hex.size() % 2 != 0) Fail(1465, "invalid hex number");
    for (size_t k = 0; k < hex.size(); k += 2) {
        int high = HexDigit(hex[k]), low = HexDigit(hex[k + 1]);
        if (high < 0 || low < 0) Fail(1465, "invalid hex number");
        out += static_cast<char>(high * 16 + low);
    }
}

void AppendText(const Column& column, sqlite3_stmt* cursor, int i, const NlsSettings& nls,
                std::string& out) {
    const OracleType& type = column.type;
    switch (type.kind) {
        case TypeKind::Number:
        case TypeKind::BinaryFloat:
        case TypeKind::BinaryDouble:
            // A numeric column renders by storage class: an integer exactly, and a double as its
            // shortest round-trip digits with the session's decimal separator.
            if (sqlite3_column_type(cursor, i) == SQLITE_INTEGER) {
                AppendIntegerText(sqlite3_column_int64(cursor, i), out);
            } else if (sqlite3_column_type(cursor, i) == SQLITE_FLOAT) {
                AppendNumberText(sqlite3_column_double(cursor, i), nls.decimalSeparator, out);
            } else {
                out += StoredText(cursor, i);  // digits kept as a blob or text, digit for digit
            }
            break;
        case TypeKind::Date:
            // DATE passes a type fraction of 0, so an FF element without its own digit count
            // prints nothing.
            RenderDateTime(nls.dateFormat, StoredDateTime(cursor, i), 0, out);
            break;
        case TypeKind::Timestamp:
            RenderDateTime(nls.timestampFormat, StoredDateTime(cursor, i), type.fraction, out);
            break;
        case TypeKind::TimestampTZ: {
            DateTimeValue value = StoredDateTime(cursor, i);
            // A stored value with no offset is taken as UTC and moved to the session zone. So
            // 10:00 with a session zone of +60 minutes renders as 11:00 at offset +60.
            if (!value.hasOffset) value = AtOffset(value, nls.timeZoneMinutes);
            RenderDateTime(nls.timestampTzFormat, value, type.fraction, out);
            break;
        }
        case TypeKind::TimestampLTZ:
            // Local-time-zone values are always shifted from their stored offset, or from UTC when
            // there is none, to the session zone. They are then written with the plain timestamp
            // format.
            RenderDateTime(nls.timestampFormat,
                           AtOffset(StoredDateTime(cursor, i), nls.timeZoneMinutes), type.fraction,
                           out);
            break;
        case TypeKind::Raw:
        case TypeKind::LongRaw: {
            std::string bytes;
            AppendBytes(column, cursor, i, bytes);
            AppendHex(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out);
            break;
        }
        case TypeKind::Blob:
            // Fail throws, so the BLOB case never runs into the CHAR padding below.
            Fail(932, "inconsistent datatypes: expected CHAR got BLOB");
        case TypeKind::Char: {
            std::string_view text = StoredText(cursor, i);
            out += text;
            int characters = 0;
            // Counts characters, not bytes, by skipping UTF-8 continuation bytes. So "é" (2 bytes)
            // in a CHAR(3) counts as 1 character and gets 2 spaces of padding.
            for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (characters < type.length)
                out.append(static_cast<size_t>(type.length - characters), ' ');
            break;
        }
        default:
            out += StoredText(cursor, i);
    }
}

// A value of a numeric define: a number column as stored (an integer, a
// double, or a blob or text of its digits), a character column's text as
// Oracle converts it (ORA-01722 when it is no number).
DecimalDigits StoredNumber(const Column& column, sqlite3_stmt* cursor, int i) {
    // Text columns are allowed and parsed as numbers; every other kind, such as DATE or RAW,
    // raises ORA-00932.
    switch (column.type.kind) {
        case TypeKind::Number:
        case TypeKind::BinaryFloat:
        case TypeKind::BinaryDouble:
        case TypeKind::Varchar:
        case TypeKind::Char:
            break;
        default:
            Fail(932, "inconsistent datatypes: expected NUMBER");
    }
    switch (sqlite3_column_type(cursor, i)) {
        case SQLITE_INTEGER:
            return DigitsOfInteger(sqlite3_column_int64(cursor, i));
        case SQLITE_FLOAT:
            return DigitsOfDouble(sqlite3_column_double(cursor, i));
        default:
            return DigitsOfText(StoredText(cursor, i));
    }
}

// A stored double goes straight through. Anything else is rebuilt as ".digits e exponent" text: an
// integer 120 (digits "12", exponent 3) becomes ".12e3", and strtod returns 120. Zero has no
// digits and returns 0 before parsing.
double StoredDouble(const Column& column, sqlite3_stmt* cursor, int i) {
    if (sqlite3_column_type(cursor, i) == SQLITE_FLOAT) return sqlite3_column_double(cursor, i);
    const DecimalDigits number = StoredNumber(column, cursor, i);
    std::string text = (number.negative ? "-." : ".") + number.digits + "e" +
                       std::to_string(number.exponent);
    if (number.digits.empty()) return 0;
    return std::strtod(text.c_str(), nullptr);
}

// DATE and TIMESTAMP columns as a DATE: the fraction of a second is dropped.
std::string StoredDateBytes(const Column& column, sqlite3_stmt* cursor, int i) {
    // TIMESTAMP is accepted too. Nanoseconds and any offset are ignored, and OracleDateBytes packs
    // the remaining fields.
    if (column.type.kind != TypeKind::Date && column.type.kind != TypeKind::Timestamp)
        Fail(932, "inconsistent datatypes: expected DATE");
    const DateTimeValue value = StoredDateTime(cursor, i);
    return OracleDateBytes(value.year, value.month, value.day, value.hour, value.minute,
                           value.second);
}

// Copies the value's bytes in host byte order: 4 for a float, 8 for a double.
template <typename Float>
std::string NativeBytes(Float value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Copies a value into row `row` of a define buffer, with Oracle's indicator
// and return code when it does not fit.
void CopyOut(const std::string& data, const Define& define, ub4 row, bool* truncated) {
    // Row slots sit valueSize bytes apart. With capacity 5 and 8 bytes of data, 5 bytes are
    // copied, the length becomes 5, the indicator 8 and the return code ORA_VALUE_TRUNCATED.
    // Without a return-code array, the same case raises ORA-01406 after the bytes and length are
    // already written.
    const size_t capacity = static_cast<size_t>(define.valueSize);
    const size_t size = data.size() < capacity ? data.size() : capacity;
    std::memcpy(static_cast<char*>(define.value) + row * capacity, data.data(), size);
    if (define.lengths) define.lengths[row] = static_cast<ub2>(size);
    bool cut = size < data.size();
    if (cut && define.returnCodes == nullptr) Fail(1406, "fetched column value was truncated");
    // A cut value's indicator holds its full length, or -2 when that length exceeds 32767.
    if (define.indicators)
        define.indicators[row] =
            cut ? (data.size() > 32767 ? -2 : static_cast<sb2>(data.size())) : 0;
    if (define.returnCodes) define.returnCodes[row] = cut ? ORA_VALUE_TRUNCATED : 0;
    *truncated = *truncated || cut;
}

void FillLocator(const Column& column, sqlite3_stmt* cursor, int i, const Define& define, ub4 row) {
    // The define's slot holds a pointer to a locator the client allocated. It must carry the
    // handle magic and the LOB descriptor type, or ORA-22275 is raised.
    void* slot = static_cast<char*>(define.value) + row * static_cast<size_t>(define.valueSize);
    auto* locator = *static_cast<LobLocator**>(slot);
    if (locator == nullptr || locator->magic != kHandleMagic || locator->type != OCI_DTYPE_LOB) {
        Fail(22275, "invalid LOB locator specified");
    }
    // The define's type, not the column, picks CLOB or BLOB, and the column kind must match it.
    bool character = define.dty == SQLT_CLOB;
    if (column.type.kind != (character ? TypeKind::Clob : TypeKind::Blob))
        Fail(932, "inconsistent datatypes");
    locator->character = character;
    locator->national = column.type.national;
    // Earlier contents are replaced and both read positions reset, so each fetched row reads its
    // LOB from the beginning.
    locator->data.clear();
    if (character) {
        locator->data = StoredText(cursor, i);
    } else {
        AppendBytes(column, cursor, i, locator->data);
    }
    locator->readPos = locator->readEnd = 0;
    if (define.indicators) define.indicators[row] = 0;
    if (define.returnCodes) define.returnCodes[row] = 0;
}

void StoreValue(Stmt& stmt, const NlsSettings& nls, int i, ub4 row, bool* truncated) {
    const Define& define = *stmt.defines[static_cast<size_t>(i)];
    const Column& column = stmt.columns[static_cast<size_t>(i)];
    // A national column fetched without the national form on its define
    // would pass through the database character set.
    if (column.type.national && define.charsetForm != SQLCS_NCHAR)
        Fail(12704, "character set mismatch");
    // Reporting NULL needs an indicator array; without one the fetch fails with ORA-01405. The
    // national check above runs even for NULLs.
    if (sqlite3_column_type(stmt.cursor, i) == SQLITE_NULL) {
        if (define.indicators == nullptr) Fail(1405, "fetched column value is NULL");
        define.indicators[row] = -1;
        if (define.lengths) define.lengths[row] = 0;
        if (define.returnCodes) define.returnCodes[row] = ORA_NULL_FETCHED;
        return;
    }
    // One buffer per thread, cleared for each value, so repeated fetches reuse its capacity.
    // CopyOut copies out of it before the next value overwrites it.
    thread_local std::string scratch;
    scratch.clear();
    // The define's external type decides the conversion; types outside this list raise ORA-00932.
    switch (define.dty) {
        case SQLT_CHR:
        case SQLT_LNG:
            AppendText(column, stmt.cursor, i, nls, scratch);
            CopyOut(scratch, define, row, truncated);
            break;
        case SQLT_BIN:
        case SQLT_LBI:
            AppendBytes(column, stmt.cursor, i, scratch);
            CopyOut(scratch, define, row, truncated);
            break;
        case SQLT_CLOB:
        case SQLT_BLOB:
            FillLocator(column, stmt.cursor, i, define, row);
            break;
        case SQLT_VNU:
            CopyOut(VarnumBytes(StoredNumber(column, stmt.cursor, i)), define, row, truncated);
            break;
        case SQLT_BFLOAT:
            CopyOut(NativeBytes(static_cast<float>(StoredDouble(column, stmt.cursor, i))), define,
                    row, truncated);
            break;
        case SQLT_BDOUBLE:
            CopyOut(NativeBytes(StoredDouble(column, stmt.cursor, i)), define, row, truncated);
            break;
        case SQLT_DAT:
            CopyOut(StoredDateBytes(column, stmt.cursor, i), define, row, truncated);
            break;
        default:
            Fail(932, "inconsistent datatypes");
    }
}

}  // namespace

void ExecuteStatement(Stmt& stmt, ub4 iters) {
    // The catalog is refreshed before every execute and both counters reset, so rowCount and
    // rowsFetched describe only this execution.
    Database& db = SessionDatabase(stmt);
    Trace("execute " + stmt.text);
    db.RefreshCatalog();
    stmt.rowCount = 0;
    stmt.rowsFetched = 0;
    // A query may run with iters 0, which only describes it. Any other statement needs at least
    // one iteration or fails with ORA-24333. executed is set before RunCommand, so it stays set if
    // the command throws.
    if (stmt.kind == StatementKind::Select) {
        OpenCursor(stmt, db, iters);
        return;
    }
    if (iters == 0) Fail(24333, "zero iteration count");
    stmt.executed = true;
    RunCommand(stmt, db);
}

ub4 FetchRows(Stmt& stmt, ub4 rows, bool* truncated) {
    // Only an executed SELECT can fetch (ORA-01002), and every result column needs a define before
    // any row is copied (ORA-24374).
    if (!stmt.executed || stmt.kind != StatementKind::Select) Fail(1002, "fetch out of sequence");
    Database& db = SessionDatabase(stmt);
    for (size_t i = 0; i < stmt.columns.size(); ++i) {
        if (i >= stmt.defines.size() || !stmt.defines[i])
            Fail(24374, "define not done before fetch or execute and fetch");
    }
    ub4 count = 0;
    // Rows land at buffer index 0 up to rows-1, and the Step after each row refreshes rowPending.
    // With 5 pending rows fetched 2 at a time, the calls return 2, 2, 1 and then 0, and rowCount
    // reaches 5.
    while (count < rows && stmt.rowPending) {
        for (size_t i = 0; i < stmt.columns.size(); ++i)
            StoreValue(stmt, db.Nls(), static_cast<int>(i), count, truncated);
        ++count;
        Step(stmt, db);
    }
    stmt.rowsFetched = count;
    stmt.rowCount += count;
    return count;
}

}  // namespace quarlen::fakeoci
