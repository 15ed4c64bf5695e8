// The reader of database rows: it runs the SQL text that the source options
// give it, counts the rows, and hands the row loop one record at a time as
// texts. TDBReader holds what is neutral to the database kind; TUniDBReader
// reads through the access layer (src/dbaccess).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/data_reader.h"
#include "data/embedded_rows.h"
#include "dbaccess/db_field.h"
#include "oracle/embed_merge.h"

namespace quarlen {

class TDBConnection;
class TDBHelper;
class TDBQuery;
class TDBScript;

inline constexpr const char* kTableSourceKind = "Table";
inline constexpr const char* kQuerySourceKind = "Query";

class TDBReader : public TDataReader {
public:
    std::string ClassName() const override { return "TDBReader"; }

    // "Table" or "Query".
    const std::string& SourceKind() const { return sourceKind_; }
    void SetSourceKind(std::string kind) { sourceKind_ = std::move(kind); }
    const std::string& Sql() const { return sql_; }
    void SetSql(std::string sql) { sql_ = std::move(sql); }
    // The source table of a table source; empty for a query.
    const std::string& SchemaName() const { return schemaName_; }
    void SetSchemaName(std::string name) { schemaName_ = std::move(name); }
    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string name) { tableName_ = std::move(name); }
    // What a query's bad-rows file is named after (its session file and item).
    void SetQueryItemName(std::string name) { queryItemName_ = std::move(name); }
    const std::vector<std::string>& FieldNames() const { return fieldNames_; }
    // What Open reads beside the main query; an inactive reading (no
    // embeds) reads the main query alone.
    void SetEmbedReading(TEmbedReading reading) { embedReading_ = std::move(reading); }
    const TEmbedReading& EmbedReading() const { return embedReading_; }

    std::int64_t GetRecordCount() override { return recordCount_; }
    int GetFieldCount() override { return static_cast<int>(fieldNames_.size()); }
    // "From Table: schema.table", or "From Query: " + the shortened SQL.
    std::string GetSourceDesc() override;
    // <documents>/Quarlen/<schema.table in lower case>_bad.csv, for a query
    // <query item name in lower case>_bad.csv ("query" without a name); the
    // folder is created.
    std::string GetBadFileName() override;

protected:
    // "schema.table", or the table alone without a schema.
    std::string QualifiedTableName() const;

    std::string sourceKind_;
    std::string sql_;
    std::string schemaName_;
    std::string tableName_;
    std::string queryItemName_;
    // 0 after creation and after Close, -1 when counting failed.
    std::int64_t recordCount_ = 0;
    // The result's column names, filled by the first open and kept until Close.
    std::vector<std::string> fieldNames_;
    TEmbedReading embedReading_;
};

// A query text as a description shows it: a text longer than 256 characters
// becomes its first 40 characters, "   ......   " and its last 20.
std::string ShortenedSqlText(const std::string& sql);

// The bad-rows file of a table in a folder. Characters that would lead out of
// the folder ("/", NUL) become "_".
std::filesystem::path BadFilePath(const std::filesystem::path& folder,
                                  const std::string& tableName);

// With embeds (SetEmbedReading) the reader also reads, for each record, the
// related rows of every embed (oracle/embed_merge.h); the key columns its
// query appends for them are hidden from the column list.
class TUniDBReader : public TDBReader, public IEmbeddingReader {
public:
    TUniDBReader();
    ~TUniDBReader() override;

    std::string ClassName() const override { return "TUniDBReader"; }

    // Runs Sql through the script runner: the rows of its last query are read.
    // Raises the error of the failing statement after logging it.
    void Open() override;
    void Close() override;
    // A query source reads Sql with a row limit (kept in Sql); a table source
    // opens as Open does. Failures leave the reader without rows.
    void OpenFirst(int count) override;
    // Raises "Query is nil", "Query is not active" or "Query is end" when
    // asked for the first record while not standing on it.
    void GotoIndex(std::int64_t index) override;
    bool HasNext() override;
    // The record index grows only once the cursor has moved.
    void Next() override;
    std::string GetFieldName(int i) override;
    std::string GetValue(int i) override;
    // Numbers and dates, fetched in their own forms; with canonical
    // date-time texts, dates keep the text path.
    bool GetTypedValue(int i, TTypedValue& out) override;
    TSourceFieldType GetFieldType(int i) override;
    // Before the reader is opened the rows of Sql are counted on demand, so
    // that a row window can be checked against the total while a run is
    // prepared. A text of several statements is not counted before it runs
    // (its earlier statements may change what the last one reads): -1.
    std::int64_t GetRecordCount() override;
    // LOBs longer than this fail their row without being read (0: no limit).
    void SetMaxValueBytes(std::uint64_t bytes) override;

    void SetFetchRows(int count);
    int GetFetchRows() const { return fetchRows_; }
    // Counts the rows of the open query (see CountRecordsOf).
    void CountRecords();
    // Binds the reader to a connection (not owned) and creates the helper of
    // its provider.
    void SetConnection(TDBConnection* connection);
    TDBConnection* Connection() const { return connection_; }
    // Binds the reader to a connection of its own (a slice's), freed with it.
    void OwnConnection(std::unique_ptr<TDBConnection> connection);

    const std::vector<TEmbedLayout>& EmbedLayouts() const override;
    const std::vector<TEmbeddedSet>& CurrentEmbedded() override;

private:
    TDBQuery& NewQuery();
    // The access layer's own count of query when the helper allows it, else
    // "select count(1) from (<Sql>) a"; -1 when both fail. Never raises.
    std::int64_t CountRecordsOf(TDBQuery& query);
    void FillFieldNames();
    // The merge's session sorts keys by their bytes, as the merge compares them.
    void OpenEmbeds();
    // The related rows of the record the cursor now stands on (or the end
    // of the children when it has run out).
    void FollowEmbeds();
    // Orphaned child rows are told in the run log, once per item.
    void CloseEmbeds();
    void LogScriptError(const std::string& statement, const std::exception& error) const;

    // First, so that the queries on it go before it.
    std::unique_ptr<TDBConnection> ownConnection_;
    TDBConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
    std::unique_ptr<TDBQuery> query_;
    std::unique_ptr<TDBScript> script_;
    int fetchRows_ = 50;
    std::uint64_t maxValueBytes_ = 0;
    bool open_ = false;
    std::unique_ptr<TEmbedMerge> embeds_;
};

// Date-time texts of the access layer in the fixed forms used when the
// process-wide canonical date-time flag is set: a DATE "yyyy-mm-dd hh:nn:ss",
// a TIMESTAMP "yyyy-mm-dd hh:nn:ss.<fraction>", a time-zone-aware one the
// same with " hh:mm" of its offset. Other texts come back unchanged.
std::string CanonicalDateTimeText(const std::string& text, bool withOffset);

// The text of a value of the query's current row as the reader hands it
// over (date-times in their canonical forms when those are set).
std::string ReaderValueText(TDBQuery& query, int i);

// What a result column's Oracle type says about its values: NUMBER with
// scale 0 holds whole numbers, NUMBER without precision whole numbers or
// fractions, other numbers fractions; RAW, BLOB and LONG RAW bytes; the
// character types, ROWID and intervals text.
TSourceFieldType SourceFieldTypeOf(const TDBField& field);

}  // namespace quarlen
