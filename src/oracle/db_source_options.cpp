/*
 * Builds the SQL text that database readers run, for either one table or one query. Both kinds
 * share a base that holds the two factories, a helper for the factory's database kind, and the
 * embedding flag. ConfigDataReader or ConfigDataReaderAllColumns sets the reader's kind and names.
 * ConfigReaderText then takes the reader's text from the subclass's SlicedSql and its embed
 * reading from ItemRowsSql. A table source reads the bounds of its slice key once through
 * PrepareSlices before any slice condition is built. CreateSliceReader copies the configured
 * reader's source onto a new session opened with the same logon.
 */
#include "oracle/db_source_options.h"

#include <filesystem>
#include <stdexcept>

#include "base/log.h"
#include "data/table_struct.h"
#include "dbaccess/db_connection.h"
#include "dbaccess/db_query.h"
#include "oracle/db_convert_object_factory.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_helper.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_reader.h"
#include "oracle/db_table_struct.h"
#include "oracle/slice_condition.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Lengths counted in UTF-8 characters by GetSourceDescription: a query of 84 characters is shown
// whole, while one of 85 becomes its first 80 plus " ...".
constexpr size_t kShortQueryLength = 85;
constexpr size_t kQueryDescriptionLength = 80;
// The source and item name that a query source starts with, until SetItemName replaces them.
constexpr const char* kQueryItemName = "Data";

// Each line starts with "\r\n", so the result follows its header on new lines. Without a structure
// the result is empty and only the header shows.
std::string FieldTypeLines(const TTableStruct* tableStruct) {
    std::string text;
    if (!tableStruct) return text;
    for (const auto& line : tableStruct->GetFieldTypesText())
        text += "\r\n" + line.Name + "=" + line.Value;
    return text;
}

// These stay null until InstallApplicationDBFactories runs, and the accessors below raise while
// they are null. They are not owned here.
TDBObjectFactory* gDBObjectFactory = nullptr;
TDBConvertObjectFactory* gDBConvertObjectFactory = nullptr;

}  // namespace

// Passing nulls clears the factories, so a later default-constructed source raises instead of
// reaching freed objects.
void InstallApplicationDBFactories(TDBObjectFactory* dbFactory,
                                   TDBConvertObjectFactory* convertFactory) {
    gDBObjectFactory = dbFactory;
    gDBConvertObjectFactory = convertFactory;
}

TDBObjectFactory& ApplicationDBObjectFactory() {
    TDBObjectFactory* factory = gDBObjectFactory;
    if (!factory) throw std::runtime_error("The database object factory does not exist");
    return *factory;
}

TDBConvertObjectFactory& ApplicationDBConvertObjectFactory() {
    TDBConvertObjectFactory* factory = gDBConvertObjectFactory;
    if (!factory) throw std::runtime_error("The database convert object factory does not exist");
    return *factory;
}

// TDBSourceOptions

TDBSourceOptions::TDBSourceOptions(TDBObjectFactory& dbFactory,
                                   TDBConvertObjectFactory& convertFactory)
    : dbFactory_(dbFactory),
      convertFactory_(convertFactory),
      helper_(TDBObjectFactory::CreateDBHelper(dbFactory.GetDBType())) {}

TDBSourceOptions::~TDBSourceOptions() = default;

// The structure gets a pointer to the factory that this object holds by reference, so the factory
// must outlive the structure.
std::unique_ptr<TTableStruct> TDBSourceOptions::CreateTableStruct() {
    auto tableStruct = std::make_unique<TDBTableStruct>();
    tableStruct->SetFactory(&dbFactory_);
    return tableStruct;
}

// The convert factory decides which reader class is created. DBReader below relies on it being a
// TDBReader.
std::unique_ptr<TDataReader> TDBSourceOptions::CreateDataReader() {
    return convertFactory_.CreateReader();
}

// An unchecked cast: it is correct only for a reader made by CreateDataReader.
TDBReader& TDBSourceOptions::DBReader() { return static_cast<TDBReader&>(Reader()); }

namespace {

// A second session with the logon of `connection`: through the same tunnel
// port, as the same user, with the same provider options.
std::unique_ptr<TDBConnection> NewConnectionLike(const TDBConnection& connection) {
    auto copy = std::make_unique<TDBConnection>();
    copy->ProviderName = connection.ProviderName;
    copy->Username = connection.Username;
    copy->Password = connection.Password;
    copy->Server = connection.Server;
    copy->Port = connection.Port;
    copy->Database = connection.Database;
    copy->SpecificOptions = connection.SpecificOptions;
    // The session opens here, so a failing logon raises out of CreateSliceReader and the
    // half-built reader is freed with its unique_ptr.
    copy->Open();
    return copy;
}

}  // namespace

std::unique_ptr<TDataReader> TDBSourceOptions::CreateSliceReader(const TSlice& slice) {
    TDBReader& item = DBReader();
    TDBConnection* connection = convertFactory_.GetConnection();
    if (!connection) throw std::runtime_error("The source database is not connected");
    auto reader = std::make_unique<TUniDBReader>();
    reader->SetFetchRows(ReaderFetchRows());
    reader->OwnConnection(NewConnectionLike(*connection));
    reader->SetSourceKind(item.SourceKind());
    reader->SetSchemaName(item.SchemaName());
    reader->SetTableName(item.TableName());
    // This must come before SlicedSql, because SliceConditionOf reads keyRange_. Without it a
    // numeric key would be hashed instead of cut into ranges. For a table whose range is already
    // read, the call returns at once.
    PrepareSlices();
    reader->SetSql(SlicedSql(slice));
    reader->SetEmbedReading(EmbedReadingFor(slice));
    return reader;
}

// The reading is inactive (empty) when the reader was set up without embedding or the item has no
// embeds. Otherwise it carries the embeds, the slice's item rows and the key columns to hide.
TEmbedReading TDBSourceOptions::EmbedReadingFor(const TSlice& slice) const {
    if (!embedding_ || Embeds.empty()) return {};
    return {Embeds, ItemRowsSql(slice), EmbedHiddenColumns(Embeds)};
}

std::string TDBSourceOptions::EmbeddingSql(const std::string& columns, const std::string& from,
                                           const std::string& prefix) const {
    return EmbedMainSql(Embeds, *helper_, columns, from, prefix);
}

void TDBSourceOptions::ConfigReaderText(bool embedding) {
    // Set before SlicedSql and EmbedReadingFor, since both read it. A request to embed with no
    // embeds turns it off.
    embedding_ = embedding && !Embeds.empty();
    TDBReader& reader = DBReader();
    reader.SetSql(SlicedSql(Slice));
    reader.SetEmbedReading(EmbedReadingFor(Slice));
}

TDBTableStruct& TDBSourceOptions::DBTableStruct() {
    return static_cast<TDBTableStruct&>(TableStruct());
}

std::string TDBSourceOptions::DescriptionWithFieldTypes() const {
    return TSourceOptions::GetDescription() + "\r\n" +
           "Source Field Type:" + FieldTypeLines(tableStruct_.get());
}

// TTableSourceOptions

TTableSourceOptions::TTableSourceOptions()
    : TTableSourceOptions(ApplicationDBObjectFactory(), ApplicationDBConvertObjectFactory()) {}

TTableSourceOptions::TTableSourceOptions(TDBObjectFactory& dbFactory,
                                         TDBConvertObjectFactory& convertFactory)
    : TDBSourceOptions(dbFactory, convertFactory),
      schemaOptions_(std::make_unique<TSourceSchemaOptions>(dbFactory)) {
    tableOptions_.SchemaName = schemaOptions_->SourceSchema;
}

TTableSourceOptions::~TTableSourceOptions() = default;

void TTableSourceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    TSourceOptions::SaveToIni(ini, section);
    schemaOptions_->SaveToIni(ini, section);
    tableOptions_.SaveToIni(ini, section);
}

void TTableSourceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    TSourceOptions::LoadFromIni(ini, section);
    schemaOptions_->LoadFromIni(ini, section);
    tableOptions_.LoadFromIni(ini, section);
    // After loading, the schema and ShowViews from the schema options overwrite whatever the table
    // options loaded, keeping the two in step.
    tableOptions_.SchemaName = schemaOptions_->SourceSchema;
    tableOptions_.ShowViews = schemaOptions_->ShowViews;
}

bool TTableSourceOptions::SameAs(const TDataConvertModel& other) const {
    // A query source or any other model fails the cast and compares unequal.
    auto* o = dynamic_cast<const TTableSourceOptions*>(&other);
    return o && schemaOptions_->SameAs(*o->schemaOptions_) &&
           tableOptions_.SameAs(o->tableOptions_) && TSourceOptions::SameAs(other);
}

std::string TTableSourceOptions::GetDescription() const {
    // Without a structure, only the two headers appear.
    std::string text = DescriptionWithFieldTypes() + "\r\n" + "Source Field DB Type:";
    if (tableStruct_) {
        for (const auto& line : tableStruct_->FieldDBTypes)
            text += "\r\n" + line.Name + "=" + line.Value;
    }
    return text;
}

std::string TTableSourceOptions::QualifiedTableName() const {
    return helper_->GetQualifiedName(schemaOptions_->SourceSchema, tableOptions_.SourceTable);
}

void TTableSourceOptions::ConfigReader(const std::string& columns, bool embedding) {
    TDBReader& reader = DBReader();
    reader.SetSourceKind(kTableSourceKind);
    reader.SetSchemaName(schemaOptions_->SourceSchema);
    reader.SetTableName(tableOptions_.SourceTable);
    columns_ = columns;
    // Dropping the range makes the next PrepareSlices read the bounds of this item afresh, not
    // those of a table configured earlier.
    keyRange_.reset();
    // The whole table needs no bounds. Otherwise they are read here, before ConfigReaderText
    // builds the sliced text.
    if (!Slice.Whole()) PrepareSlices();
    ConfigReaderText(embedding);
    SourceName = ItemName = tableOptions_.SourceTable;
}

std::string TTableSourceOptions::SliceConditionOf(const TSlice& slice) const {
    std::string expression = Trim(SliceBy);
    // With no SliceBy, rows are told apart by the hash of ROWID. A numeric range cuts the bounds
    // into the slice's bucket count. Any other key is hashed.
    if (expression.empty()) return HashSliceCondition("ROWID", slice, false);
    if (keyRange_ && keyRange_->Numeric)
        return RangeSliceCondition(
            expression, CutKeyRange(keyRange_->Min, keyRange_->Max, slice.Buckets()), slice);
    return HashSliceCondition(expression, slice, true);
}

// Every slice and every partition must cut at the same bounds, so they are
// read once, before the first slice's text is made. A key that is not a
// number (text, dates), or has no value in any row, is hashed instead.
void TTableSourceOptions::PrepareSlices() {
    const std::string expression = Trim(SliceBy);
    // It returns when the bounds are already read for this item or there is no key. Only
    // ConfigReader resets keyRange_.
    if (keyRange_ || expression.empty()) return;
    TDBConnection* connection = convertFactory_.GetConnection();
    if (!connection) throw std::runtime_error("The source database is not connected");
    TDBQuery query(*connection);
    query.SetSQL("select MIN(" + expression + "), MAX(" + expression + ") from " +
                 QualifiedTableName());
    query.Open();
    TKeyRange range;
    const TDBFieldType type = query.Field(0).DataType;
    // Only integer, large-integer and float columns count as numbers. An empty table or a null
    // bound leaves Numeric false, and the key is then hashed.
    const bool number = type == TDBFieldType::Integer || type == TDBFieldType::LargeInt ||
                        type == TDBFieldType::Float;
    if (number && !query.Eof() && !query.IsNull(0) && !query.IsNull(1)) {
        range.Min = query.AsString(0);
        range.Max = query.AsString(1);
        // If CutKeyRange finds no bounds when cutting the range in two, the key is hashed as well.
        range.Numeric = !CutKeyRange(range.Min, range.Max, 2).empty();
    }
    query.Close();
    // The range is stored even when it is not numeric, so that each slice does not repeat the
    // query.
    keyRange_ = range;
    TLog::GetLogger("cmdline").Info(
        range.Numeric ? "Slices by ranges of " + expression + " from " + range.Min + " to " +
                            range.Max
                      : "Slices by the hash of " + expression);
}

// The from clause already carries the slice condition. With embeds, the helper adds the key
// columns and their order with no prefix.
std::string TTableSourceOptions::SlicedSql(const TSlice& slice) const {
    std::string from = " from " + QualifiedTableName() + SliceConditionOf(slice);
    if (embedding_) return EmbeddingSql(columns_, from, "");
    return "select " + columns_ + from;
}

std::string TTableSourceOptions::ItemRowsSql(const TSlice& slice) const {
    // An empty text stands for every row of the table. A real slice repeats the table with the
    // same condition as the reader's text.
    if (slice.Whole()) return "";
    return "select * from " + QualifiedTableName() + SliceConditionOf(slice);
}

// Used for a sample: every column, without embeds.
void TTableSourceOptions::ConfigDataReaderAllColumns() { ConfigReader("*", false); }

void TTableSourceOptions::ConfigDataReader() {
    // The selected columns are quoted by the helper, and the run reads the embeds.
    ConfigReader(helper_->JoinQuotedNames(GetSelectedColumnNames()), true);
}

// It carries no slice condition and no embeds.
std::string TTableSourceOptions::GetSelectSql() const {
    return "select " + helper_->JoinQuotedNames(GetSelectedColumnNames()) + " from " +
           QualifiedTableName();
}


void TTableSourceOptions::RefreshTableStruct() {
    TDBTableStruct& tableStruct = DBTableStruct();
    tableStruct.Clear();
    tableStruct.SchemaName = schemaOptions_->SourceSchema;
    tableStruct.TableName = tableOptions_.SourceTable;
    tableStruct.FillStruct();
    // The restriction applies only once OriginColumns is filled. Before that the structure keeps
    // every catalogue column.
    if (!OriginColumns.empty()) tableStruct.SetFieldNames(GetSelectedColumnNames());
}

TDataReader* TTableSourceOptions::DataReader() { return &Reader(); }

std::string TTableSourceOptions::GetSourceDescription() const {
    std::string schema = Trim(schemaOptions_->SourceSchema);
    // A schema that is blank after trimming adds no "." prefix.
    return "DB: " + dbFactory_.GetLogon().GetConnectionName() +
           ", Table: " + (schema.empty() ? "" : schema + ".") + Trim(tableOptions_.SourceTable);
}

std::string TTableSourceOptions::GetSourceName() const { return Trim(tableOptions_.SourceTable); }

void TTableSourceOptions::SetItemName(const std::string& name) {
    // Renaming changes the table itself, so the next ConfigReader reads the new table.
    tableOptions_.SourceTable = name;
    SourceName = ItemName = name;
}

std::string TTableSourceOptions::EmbedItemName() const {
    const std::string schema = Trim(schemaOptions_->SourceSchema);
    // For example, schema "HR" and table "EMP" give "HR.EMP" only when SetType is "SetType1To1".
    // Any other set type, or a blank schema, gives "EMP".
    if (SetType != "SetType1To1" || schema.empty()) return GetSourceName();
    return schema + "." + GetSourceName();
}

void TTableSourceOptions::SetSchema(const std::string& schema) {
    // This keeps both options in step, as LoadFromIni does after loading.
    schemaOptions_->SourceSchema = schema;
    tableOptions_.SchemaName = schema;
}

// TQuerySourceOptions

TQuerySourceOptions::TQuerySourceOptions()
    : TQuerySourceOptions(ApplicationDBObjectFactory(), ApplicationDBConvertObjectFactory()) {}

TQuerySourceOptions::TQuerySourceOptions(TDBObjectFactory& dbFactory,
                                         TDBConvertObjectFactory& convertFactory)
    : TDBSourceOptions(dbFactory, convertFactory) {
    // Both names start as "Data".
    SourceName = ItemName = kQueryItemName;
}

void TQuerySourceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    TSourceOptions::SaveToIni(ini, section);
    queryOptions_.SaveToIni(ini, section);
}

void TQuerySourceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    TSourceOptions::LoadFromIni(ini, section);
    queryOptions_.LoadFromIni(ini, section);
}

bool TQuerySourceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TQuerySourceOptions*>(&other);
    // A table source or any other model compares unequal.
    return o && queryOptions_.SameAs(o->queryOptions_) && TSourceOptions::SameAs(other);
}

// A query has no database types to add.
std::string TQuerySourceOptions::GetDescription() const { return DescriptionWithFieldTypes(); }

std::string TQuerySourceOptions::ItemRowsSql(const TSlice& slice) const {
    // Unlike a table, the whole query is returned itself rather than "". A slice wraps the query
    // and always hashes SliceBy, with no range cutting.
    if (slice.Whole()) return ReaderSql();
    return "select * from (" + ReaderSql() + ")" +
           HashSliceCondition(Trim(SliceBy), slice, true);
}

// A query embeds by key columns of its result: its rows are read as
// "select q.*, <keys> from (<query>) q order by <keys>".
std::string TQuerySourceOptions::SlicedSql(const TSlice& slice) const {
    // The item rows (sliced when needed) become the subquery q. The key columns follow its columns
    // under the "q." prefix.
    if (embedding_) return EmbeddingSql("q.*", " from (" + ItemRowsSql(slice) + ") q", "q.");
    return ItemRowsSql(slice);
}

std::string TQuerySourceOptions::ReaderSql() const {
    std::string sql = Trim(queryOptions_.Sql);
    // Only one ";" is removed, after trimming. For example, "select 1 from dual; " becomes "select
    // 1 from dual".
    if (!sql.empty() && sql.back() == ';') sql.pop_back();
    return sql;
}

void TQuerySourceOptions::ConfigDataReader() { ConfigQueryReader(true); }

void TQuerySourceOptions::ConfigDataReaderAllColumns() { ConfigQueryReader(false); }

void TQuerySourceOptions::ConfigQueryReader(bool embedding) {
    TDBReader& reader = DBReader();
    reader.SetSourceKind(kQuerySourceKind);
    ConfigReaderText(embedding);
    // Set after the text, so the reader's bad-rows file is named after this session file and item.
    reader.SetQueryItemName(BadFileItemName());
}

// The session file's name without folder and extension, then the item's
// name (cut short: a file name has a length limit).
std::string TQuerySourceOptions::BadFileItemName() const {
    constexpr std::size_t kItemNameLength = 64;
    std::string session = std::filesystem::path(SessionFileName).stem().string();
    // The item is cut to at most 64 characters, counted as UTF-8 characters.
    std::string item = Utf8Left(ItemName, kItemNameLength);
    // The "_" appears only when both parts are present. For example, "/x/run.ini" with item "Data"
    // gives "run_Data", and an empty session name gives "Data".
    if (session.empty() || item.empty()) return session + item;
    return session + "_" + item;
}

// The structure is read from the text the reader runs: a final ";" would
// make the statement invalid for the server.
void TQuerySourceOptions::RefreshTableStruct() {
    DBTableStruct().FetchFieldNamesAndTypes(ReaderSql());
}

std::string TQuerySourceOptions::GetSourceDescription() const {
    // This uses the text as stored, not ReaderSql: a final ";" and surrounding spaces count
    // towards its length.
    const std::string& sql = queryOptions_.Sql;
    if (Utf8Length(sql) < kShortQueryLength) return sql;
    return Utf8Left(sql, kQueryDescriptionLength) + " ...";
}

// Only the names change; the query text stays the same.
void TQuerySourceOptions::SetItemName(const std::string& name) { SourceName = ItemName = name; }

}  // namespace quarlen
