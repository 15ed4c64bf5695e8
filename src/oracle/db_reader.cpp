/*
 * Reads rows from a query or table for an export run through one connection. Open builds a fresh
 * query with a script runner bound to it, executes the SQL, takes the column names, counts the
 * rows and, when embedding is active, merges related rows for each current row. Next, GotoIndex
 * and the value getters then work on that query until Close. The file also shortens SQL for
 * descriptions, names bad-row files, rewrites date-time texts into one canonical shape and maps
 * described column types to source kinds and Oracle type names.
 */
#include "oracle/db_reader.h"

#include <cstdio>
#include <stdexcept>

#include "base/log.h"
#include "base/run_settings.h"
#include "dbaccess/db_connection.h"
#include "dbaccess/db_error.h"
#include "dbaccess/db_query.h"
#include "dbaccess/db_script.h"
#include "dbaccess/oci_api.h"
#include "oracle/db_helper.h"
#include "oracle/db_object_factory.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// SQL longer than this many characters is shown as its first kSqlHeadLength and last
// kSqlTailLength characters.
constexpr size_t kLongSqlText = 256;
constexpr size_t kSqlHeadLength = 40;
constexpr size_t kSqlTailLength = 20;

// The last count characters of a UTF-8 text.
std::string Utf8Right(const std::string& text, size_t count) {
    // The byte offset of the tail is found from the UTF-8 head: for 10 characters and count 3, the
    // head holds 7 characters and the substring starts after its bytes.
    size_t length = Utf8Length(text);
    if (length <= count) return text;
    std::string head = Utf8Left(text, length - count);
    return text.substr(head.size());
}

bool IsDigits(const std::string& text, size_t pos, size_t count) {
    // A range that runs past the end is false, so the shape checks on a short text fail instead of
    // reading past it.
    if (pos + count > text.size()) return false;
    for (size_t i = pos; i < pos + count; ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

int Number(const std::string& text, size_t pos, size_t count) {
    // Called only on ranges that IsDigits has accepted, so stoi sees digits alone.
    return std::stoi(text.substr(pos, count));
}

std::string Format(const char* format, auto... values) {
    char buffer[64];
    // snprintf cuts the output at 63 characters.
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

// TDBReader

std::string ShortenedSqlText(const std::string& sql) {
    // Counts characters, not bytes, so a multibyte character is neither split nor counted twice.
    if (Utf8Length(sql) <= kLongSqlText) return sql;
    return Utf8Left(sql, kSqlHeadLength) + "   ......   " + Utf8Right(sql, kSqlTailLength);
}

std::filesystem::path BadFilePath(const std::filesystem::path& folder,
                                  const std::string& tableName) {
    // Lower-casing plus the replacement of '/' and NUL yields one file name: "HR.Emp/X" becomes
    // "hr.emp_x_bad.csv".
    std::string name = LowerAscii(tableName);
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    return folder / (name + "_bad.csv");
}

std::string TDBReader::QualifiedTableName() const {
    return schemaName_.empty() ? tableName_ : schemaName_ + "." + tableName_;
}

std::string TDBReader::GetSourceDesc() {
    // Any source kind other than the table kind is described as a query.
    if (sourceKind_ != kTableSourceKind) return "From Query: " + ShortenedSqlText(sql_);
    return "From Table: " + QualifiedTableName();
}

// Same-named tables of two schemas, and the queries of two sessions, never
// share a file.
std::string TDBReader::GetBadFileName() {
    std::string name = QualifiedTableName();
    // Query sources use the query item's name, or "query" when it has none.
    if (sourceKind_ != kTableSourceKind) name = queryItemName_.empty() ? "query" : queryItemName_;
    return BadFilePath(DocumentsQuarlenFolder(), name).string();
}

// Canonical date-time texts

// The access layer gives "yyyy-mm-ddThh:mi:ss", optionally ".fff" and, for a
// time-zone-aware value, the UTC instant's "Z".
std::string CanonicalDateTimeText(const std::string& text, bool withOffset) {
    // The check stops at the first mismatch, so a text not shaped "yyyy-mm-ddThh:mi:ss" is
    // returned unchanged and Number never sees a non-digit.
    bool shaped = text.size() >= 19 && IsDigits(text, 0, 4) && text[4] == '-' &&
                  IsDigits(text, 5, 2) && text[7] == '-' && IsDigits(text, 8, 2) &&
                  text[10] == 'T' && IsDigits(text, 11, 2) && text[13] == ':' &&
                  IsDigits(text, 14, 2) && text[16] == ':' && IsDigits(text, 17, 2);
    if (!shaped) return text;
    int year = Number(text, 0, 4), month = Number(text, 5, 2), day = Number(text, 8, 2);
    int hour = Number(text, 11, 2), minute = Number(text, 14, 2), second = Number(text, 17, 2);
    size_t pos = 19;
    bool hasFraction = pos < text.size() && text[pos] == '.';
    if (!hasFraction && !withOffset) {
        // With neither a fraction nor an offset, the "T" becomes a space and the rest is kept:
        // "yyyy-mm-ddThh:mi:ss" gives "yyyy-mm-dd hh:mi:ss".
        return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", year, month, day, hour, minute, second);
    }
    int fraction = 0;
    if (hasFraction) {
        size_t digits = 0;
        while (IsDigits(text, pos + 1 + digits, 1)) ++digits;
        // At most the first 9 fraction digits are read; a "." with no digits leaves the fraction
        // 0.
        if (digits > 0) fraction = Number(text, pos + 1, std::min<size_t>(digits, 9));
    }
    // The fraction is always written when an offset is wanted, so a text without one gives
    // "...:ss.0 00:00"; ".5" gives ".5".
    std::string result = Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d.%d", year, month, day, hour, minute,
                                second, fraction);
    // The access layer hands time-zone-aware values over as UTC instants.
    if (withOffset) result += " 00:00";
    return result;
}

// Column types

namespace {

// Oracle's name of a described type; NUMBER with its precision and scale.
std::string OracleTypeName(const TDBField& field) {
    using namespace oci;
    // Every type not listed below is named ROWID.
    switch (field.OracleType) {
        case SQLT_NUM:
            if (field.Precision == 0) return "NUMBER";
            // With a scale of -127 the precision goes into FLOAT: precision 126 gives
            // "FLOAT(126)"; precision 10 with scale 2 gives "NUMBER(10,2)".
            if (field.Scale == -127) return "FLOAT(" + std::to_string(field.Precision) + ")";
            return "NUMBER(" + std::to_string(field.Precision) + "," + std::to_string(field.Scale) +
                   ")";
        case SQLT_CHR:
            return "VARCHAR2";
        case SQLT_AFC:
            return "CHAR";
        case SQLT_LNG:
            return "LONG";
        case SQLT_DAT:
            return "DATE";
        case SQLT_BIN:
            return "RAW";
        case SQLT_LBI:
            return "LONG RAW";
        case SQLT_IBFLOAT:
            return "BINARY_FLOAT";
        case SQLT_IBDOUBLE:
            return "BINARY_DOUBLE";
        case SQLT_CLOB:
            return "CLOB";
        case SQLT_BLOB:
            return "BLOB";
        case SQLT_TIMESTAMP:
            return "TIMESTAMP";
        case SQLT_TIMESTAMP_TZ:
            return "TIMESTAMP WITH TIME ZONE";
        case SQLT_TIMESTAMP_LTZ:
            return "TIMESTAMP WITH LOCAL TIME ZONE";
        case SQLT_INTERVAL_YM:
        case SQLT_INTERVAL_DS:
            return "INTERVAL";
        default:
            return "ROWID";
    }
}

TSourceFieldKind SourceFieldKindOf(const TDBField& field) {
    switch (field.DataType) {
        case TDBFieldType::Integer:
        case TDBFieldType::LargeInt:
            return TSourceFieldKind::Integer;
        case TDBFieldType::Float:
            // A NUMBER without precision describes with precision 0 (and a
            // scale of -127, or 0 for some expressions).
            if (field.OracleType != oci::SQLT_NUM) return TSourceFieldKind::Float;
            // Example: NUMBER gives Number, NUMBER(10,0) gives Integer, NUMBER(10,2) gives Float,
            // and BINARY_DOUBLE gives Float through the check above.
            if (field.Precision == 0) return TSourceFieldKind::Number;
            return field.Scale == 0 ? TSourceFieldKind::Integer : TSourceFieldKind::Float;
        case TDBFieldType::DateTime:
        case TDBFieldType::TimeStamp:
        case TDBFieldType::TimeStampTZ:
            return TSourceFieldKind::DateTime;
        case TDBFieldType::Bytes:
        case TDBFieldType::Blob:
            return TSourceFieldKind::Binary;
        default:
            return TSourceFieldKind::Text;
    }
}

}  // namespace

TSourceFieldType SourceFieldTypeOf(const TDBField& field) {
    return {SourceFieldKindOf(field), OracleTypeName(field)};
}

// TUniDBReader

TUniDBReader::TUniDBReader() = default;

TUniDBReader::~TUniDBReader() = default;

void TUniDBReader::SetConnection(TDBConnection* connection) {
    connection_ = connection;
    // The old query and script belong to the previous connection; a null connection leaves no
    // query, so later reads throw "Query is nil".
    query_.reset();
    script_.reset();
    // The helper follows the connection's provider and is what OpenFirst, the row count and the
    // embeds depend on.
    helper_ = connection ? TDBObjectFactory::CreateDBHelper(connection->ProviderName) : nullptr;
    if (connection) NewQuery();
}

void TUniDBReader::OwnConnection(std::unique_ptr<TDBConnection> connection) {
    // get() is taken before the move, so the connection is owned for as long as the reader holds
    // it.
    SetConnection(connection.get());
    ownConnection_ = std::move(connection);
}

void TUniDBReader::SetFetchRows(int count) {
    if (query_) query_->SetFetchRows(count);
    // Kept for the queries NewQuery builds later, as well as for the current one.
    fetchRows_ = count;
}

// A fresh query for each open, with the reader's settings, and the script
// runner bound to it.
void TUniDBReader::SetMaxValueBytes(std::uint64_t bytes) {
    maxValueBytes_ = bytes;
    // Stored for later queries, and applied to the current one when there is one.
    if (query_) query_->SetMaxLobLength(bytes);
}

TDBQuery& TUniDBReader::NewQuery() {
    if (!connection_) throw std::runtime_error("Query is nil");
    // The old script still points at the old query through SetDataSet, so it is dropped before the
    // query is replaced.
    script_.reset();
    query_ = std::make_unique<TDBQuery>(*connection_);
    query_->SetTypedDefines(true);
    query_->SetFetchRows(fetchRows_);
    query_->SetMaxLobLength(maxValueBytes_);
    script_ = std::make_unique<TDBScript>(*connection_);
    script_->SetDataSet(query_.get());
    // Script errors go to LogScriptError; the callback captures this, so the script must not
    // outlive the reader.
    script_->OnError = [this](const std::string& statement, const EDatabaseError& error) {
        LogScriptError(statement, error);
    };
    return *query_;
}

void TUniDBReader::LogScriptError(const std::string& statement, const std::exception& error) const {
    // The full statement and error go to the debug log, and the same text is written as an error
    // to the cmdline logger.
    TLog::GetLogger().Debug("Script Error: " + statement + "\r\n" + error.what());
    TLog::GetLogger("cmdline").Error("Run sql error: " + statement + "\r\n" + error.what());
}

void TUniDBReader::Open() {
    TLogger& log = TLog::GetLogger();
    log.Debug("TUniDBReader.Open");
    log.Debug(sql_);
    NewQuery();
    // A script may change how the session writes numbers and dates (ALTER
    // SESSION SET NLS_DATE_FORMAT ...) before its query; its rows keep the
    // texts the session gives them, so only a single statement is fetched typed.
    query_->SetTypedDefines(SplitSqlStatements(sql_).size() == 1);
    // The count is reset first, so a failing Execute does not leave the previous open's count
    // behind.
    recordCount_ = 0;
    script_->SetSQL(sql_);
    // Set before Execute, so GetRecordCount returns the stored count instead of running a count of
    // its own while opening.
    open_ = true;
    // Embeds are set up before the script runs, so the session setting in OpenEmbeds already holds
    // for the main query.
    if (embedReading_.Active()) OpenEmbeds();
    script_->Execute();
    FillFieldNames();
    CountRecords();
    if (embeds_) {
        embeds_->Open(*query_);
        // Fills the related rows of the first row, or finishes at once for an empty result.
        FollowEmbeds();
    }
    recordIndex_ = 1;
}

void TUniDBReader::OpenEmbeds() {
    TDBQuery sort(*connection_);
    // Runs on the reader's connection, so the session setting lasts for the main query and for the
    // embed queries that follow it.
    sort.SetSQL("ALTER SESSION SET NLS_SORT = BINARY");
    sort.Execute();
    embeds_ = std::make_unique<TEmbedMerge>(
        TEmbedContext{*connection_, *helper_, fetchRows_, maxValueBytes_, kEmbedCacheRows},
        embedReading_);
}

void TUniDBReader::FollowEmbeds() {
    if (!embeds_) return;
    if (query_->Eof())
        embeds_->Finish();
    else
        embeds_->Fill(*query_);
}

void TUniDBReader::CloseEmbeds() {
    if (!embeds_) return;
    // Read before the merge is destroyed; a non-zero count is warned to both the default and the
    // cmdline log.
    std::int64_t orphans = embeds_->Orphans();
    embeds_.reset();
    if (orphans == 0) return;
    std::string text = std::to_string(orphans) +
                       " related rows refer to no row that was read and are not embedded";
    TLog::GetLogger().Log(TLogLevel::Warn, text);
    TLog::GetLogger("cmdline").Log(TLogLevel::Warn, text);
}

const std::vector<TEmbedLayout>& TUniDBReader::EmbedLayouts() const {
    // A static empty list, so the returned reference stays valid when no embeds are open.
    static const std::vector<TEmbedLayout> none;
    return embeds_ ? embeds_->Layouts() : none;
}

const std::vector<TEmbeddedSet>& TUniDBReader::CurrentEmbedded() {
    static const std::vector<TEmbeddedSet> none;
    return embeds_ ? embeds_->Sets() : none;
}

void TUniDBReader::OpenFirst(int count) {
    // Table sources are opened in full; only query sources get the row limit.
    if (sourceKind_ != kQuerySourceKind) {
        Open();
        return;
    }
    if (!helper_) throw std::runtime_error("Query is nil");
    // sql_ keeps the limited text, so a later Open or count of this reader runs the limited query
    // too.
    sql_ = helper_->AddRowLimit(sql_, count);
    TLogger& log = TLog::GetLogger();
    log.Debug("TUniDBReader.OpenFirst");
    log.Debug(sql_);
    TDBQuery& query = NewQuery();
    query.SetSQL(sql_);
    open_ = true;
    try {
        query.Open();
    } catch (const std::exception& e) {
        // A sample that cannot be read leaves no rows; the run itself reports the failure.
        log.Debug("TUniDBReader.OpenFirst " + std::string(e.what()));
    }
    // After a failed open the query is not active, so FillFieldNames adds nothing and the sample
    // has no columns.
    FillFieldNames();
    CountRecords();
}

// The key columns appended for the embeds are the query's last ones.
void TUniDBReader::FillFieldNames() {
    // Filled once per open: names already taken stay until Close clears them.
    if (!fieldNames_.empty() || !query_->Active()) return;
    // Example: 7 columns with 2 hidden key columns give the first 5 names.
    int shown = query_->FieldCount() - (embedReading_.Active() ? embedReading_.HiddenColumns : 0);
    for (int i = 0; i < shown; ++i) fieldNames_.push_back(query_->Field(i).Name);
}

void TUniDBReader::Close() {
    // Embeds are closed first so their orphan warning is logged before the query closes.
    CloseEmbeds();
    fieldNames_.clear();
    if (query_) query_->Close();
    recordCount_ = 0;
    open_ = false;
}

void TUniDBReader::GotoIndex(std::int64_t index) {
    TLog::GetLogger().Debug("TUniDBReader.GotoIndex, param index: " + std::to_string(index) +
                            ", self index: " + std::to_string(recordIndex_) +
                            ", RecNo: " + std::to_string(query_ ? query_->RecNo() : 0));
    // These checks run only when index 1 is asked for after the reader has moved on. The loop
    // below steps forward only, so an index at or before the current one leaves the position
    // unchanged.
    if (index == 1 && recordIndex_ != 1) {
        if (!query_) throw std::runtime_error("Query is nil");
        if (!query_->Active()) throw std::runtime_error("Query is not active");
        if (query_->Eof()) throw std::runtime_error("Query is end");
    }
    while (recordIndex_ < index) Next();
}

// False when there is no query, as well as at the end.
bool TUniDBReader::HasNext() { return query_ && !query_->Eof(); }

// A failure to read the related rows leaves the record index where it was:
// the row loop then ends the item instead of going on without them.
void TUniDBReader::Next() {
    if (!query_) throw std::runtime_error("Query is nil");
    query_->Next();
    FollowEmbeds();
    ++recordIndex_;
}

std::string TUniDBReader::GetFieldName(int i) {
    // Checked against GetFieldCount, so hidden embed key columns are not reachable by index.
    if (i < 0 || i >= GetFieldCount())
        throw std::out_of_range("Column index " + std::to_string(i) + " is out of range (" +
                                std::to_string(GetFieldCount()) + " columns)");
    return fieldNames_[static_cast<size_t>(i)];
}

std::string TUniDBReader::GetValue(int i) {
    if (!query_) throw std::runtime_error("Query is nil");
    return ReaderValueText(*query_, i);
}

std::string ReaderValueText(TDBQuery& query, int i) {
    const std::string& text = query.AsString(i);
    // Without the canonical setting every value is passed on as the query's text.
    if (!UseCanonicalDateTimeText()) return text;
    switch (query.Field(i).DataType) {
        case TDBFieldType::DateTime:
        case TDBFieldType::TimeStamp:
            return CanonicalDateTimeText(text, false);
        case TDBFieldType::TimeStampTZ:
            return CanonicalDateTimeText(text, true);
        default:
            return text;
    }
}

bool TUniDBReader::GetTypedValue(int i, TTypedValue& out) {
    if (!query_) throw std::runtime_error("Query is nil");
    // DateTime values are refused as typed under the canonical setting; TimeStamp and TimeStampTZ
    // still go typed.
    if (UseCanonicalDateTimeText() && query_->Field(i).DataType == TDBFieldType::DateTime)
        return false;
    return query_->TypedValue(i, out);
}

TSourceFieldType TUniDBReader::GetFieldType(int i) {
    // An index out of range or a missing query gives a default field type instead of throwing.
    if (!query_ || i < 0 || i >= GetFieldCount()) return {};
    return SourceFieldTypeOf(query_->Field(i));
}

std::int64_t TUniDBReader::GetRecordCount() {
    // While open, or with no connection or blank SQL, the stored count is returned.
    if (open_ || !connection_ || Trim(sql_).empty()) return recordCount_;
    // A script of several statements cannot be counted and gives -1.
    if (SplitSqlStatements(sql_).size() != 1) return -1;
    TDBQuery counted(*connection_);
    counted.SetSQL(sql_);
    return CountRecordsOf(counted);
}

// -1 when no query exists.
void TUniDBReader::CountRecords() { recordCount_ = query_ ? CountRecordsOf(*query_) : -1; }

std::int64_t TUniDBReader::CountRecordsOf(TDBQuery& query) {
    // The helper decides whether the access layer's own record count can be used; when that count
    // fails it falls back to the count query below.
    if (helper_->CanQueryRecCount(*connection_, sql_)) {
        query.SetQueryRecCount(true);
        try {
            return query.RecordCount();
        } catch (const std::exception& e) {
            TLog::GetLogger().Debug("TUniDBReader.CountRecords " + std::string(e.what()));
        }
    }
    // Wraps sql_ rather than the query's text; any failure, including a non-numeric result from
    // stoll, gives -1.
    std::string countSql = "select count(1) from (" + sql_ + ") a";
    try {
        TDBQuery counter(*connection_);
        counter.SetFetchRows(1);
        counter.SetSQL(countSql);
        counter.Open();
        return std::stoll(counter.AsString(0));
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("count query error: " + countSql + "\r\n" + e.what());
        return -1;
    }
}

}  // namespace quarlen
