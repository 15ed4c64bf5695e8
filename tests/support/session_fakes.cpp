/*
 * Implements saving, loading, comparing and item handling for the fake option models, and
 * registers them under their role names. Table and query sources read from one process-wide map,
 * FakeTables(), keyed by table name or by SQL text, and build a new TMemoryDataReader from a copy
 * of the entry on each CreateDataReader. Registering empties that map, so a test registers first
 * and fills the map after. The schema choice and collection containment fakes move a single source
 * or destination through a set by renaming its current item, and FakeNToNItemMapOptions links the
 * two: it selects a source item, then names the destination after that source.
 */
#include "support/session_fakes.h"

#include "base/rtti_util.h"
#include "platform/ini_file.h"

namespace quarlen::test {

std::map<std::string, FakeTable>& FakeTables() {
    // A function-local static: one map, built on first use and shared by every fake in the
    // process, so rows persist between tests until RegisterSessionFakes clears them.
    static std::map<std::string, FakeTable> tables;
    return tables;
}

void RegisterSessionFakes() {
    TRttiUtil::RegisterClass<FakeTableSourceOptions>("TableSourceOptions");
    TRttiUtil::RegisterClass<FakeQuerySourceOptions>("QuerySourceOptions");
    TRttiUtil::RegisterClass<FakeSchemaChoiceOptions>("SchemaChoiceOptions");
    TRttiUtil::RegisterClass<FakeCollectionDestOptions>("MongoCollectionDestOptions");
    TRttiUtil::RegisterClass<FakeCollectionsContainOptions>("MongoCollectionsContainOptions");
    TRttiUtil::RegisterClass<FakeNToNItemMapOptions>("NToNItemMapOptions");
    FakeTables().clear();
}

void FakeTableSourceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    TSourceOptions::SaveToIni(ini, section);
    ini.WriteString(section, "SourceSchema", SourceSchema);
    ini.WriteBool(section, "ShowViews", ShowViews);
    ini.WriteString(section, "SourceTable", SourceTable);
}

void FakeTableSourceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    TSourceOptions::LoadFromIni(ini, section);
    // A section without "SourceSchema" falls back to a "Schema" key, then to empty. "SourceTable"
    // falls back to "Table" the same way.
    SourceSchema = ini.ReadString(section, "SourceSchema", ini.ReadString(section, "Schema", ""));
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    // The table goes through SetItemName, not a plain assignment, so SourceName, ItemName and the
    // cached reader follow it.
    SetItemName(ini.ReadString(section, "SourceTable", ini.ReadString(section, "Table", "")));
}

bool FakeTableSourceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const FakeTableSourceOptions*>(&other);
    // Only another FakeTableSourceOptions, or a subclass of it, can be equal: the column choices
    // and the three table keys must match. RefreshCount is not compared.
    return o && SelectedColumnIndexes == o->SelectedColumnIndexes &&
           SelectedColumnNames == o->SelectedColumnNames && MapColumns == o->MapColumns &&
           SourceSchema == o->SourceSchema && ShowViews == o->ShowViews &&
           SourceTable == o->SourceTable;
}

void FakeTableSourceOptions::Refresh() {
    // Counts each call for tests; the base refresh then runs as usual.
    ++RefreshCount;
    TSourceOptions::Refresh();
}

std::unique_ptr<TDataReader> FakeTableSourceOptions::CreateDataReader() {
    auto found = FakeTables().find(TableKey());
    // A key not in the map reads as a table with no columns and no rows instead of failing. A key
    // that is found is copied into the local table.
    FakeTable table = found == FakeTables().end() ? FakeTable{} : found->second;
    return std::make_unique<TMemoryDataReader>(table.Columns, table.Rows);
}

void FakeTableSourceOptions::SetItemName(const std::string& name) {
    SourceTable = SourceName = ItemName = name;
    reader_.reset();  // the next Reader() serves the new table
}

void FakeQuerySourceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    TSourceOptions::SaveToIni(ini, section);
    ini.WriteString(section, "Sql", Sql);
}

void FakeQuerySourceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    TSourceOptions::LoadFromIni(ini, section);
    Sql = ini.ReadString(section, "Sql", "");
    // The cached reader is dropped so that the next Reader() serves FakeTables()[Sql] for the
    // loaded text. In the base class only SetItemName resets it.
    reader_.reset();
}

bool FakeQuerySourceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const FakeQuerySourceOptions*>(&other);
    // The cast is checked first, so the table comparison runs only against another query source;
    // the SQL text must match as well.
    return o && FakeTableSourceOptions::SameAs(other) && Sql == o->Sql;
}

void FakeSchemaChoiceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    // Unlike the sources, this writes no base keys, only its own three.
    ini.WriteString(section, "SourceSchema", SourceSchema);
    ini.WriteBool(section, "ShowViews", ShowViews);
    ini.WriteCommaList(section, "SelectedItems", SelectedItems);
}

void FakeSchemaChoiceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SourceSchema = ini.ReadString(section, "SourceSchema", ini.ReadString(section, "Schema", ""));
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    SelectedItems = ini.ReadCommaList(section, "SelectedItems");
}

bool FakeSchemaChoiceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const FakeSchemaChoiceOptions*>(&other);
    return o && SourceSchema == o->SourceSchema && ShowViews == o->ShowViews &&
           SelectedItems == o->SelectedItems;
}

std::string FakeSchemaChoiceOptions::GetFirstItem() const {
    // An empty selection gives an empty name.
    return SelectedItems.empty() ? std::string() : SelectedItems.front();
}

void FakeSchemaChoiceOptions::ApplyItem(TSourceOptions& sourceOptions, int index) {
    // Table sources, queries included, take the set's schema before the name; other sources get
    // only the name. at() throws std::out_of_range for an index outside SelectedItems.
    if (auto* table = dynamic_cast<FakeTableSourceOptions*>(&sourceOptions))
        table->SourceSchema = SourceSchema;
    sourceOptions.SetItemName(SelectedItems.at(static_cast<size_t>(index)));
}

int FakeSchemaChoiceOptions::IndexOfItem(const std::string& name) const {
    for (size_t i = 0; i < SelectedItems.size(); ++i)
        if (SelectedItems[i] == name) return static_cast<int>(i);
    // Returns -1 when the name is not selected. If a name appears twice, its first index is
    // returned.
    return -1;
}

void FakeCollectionDestOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Collection", Collection);
    ini.WriteString(section, "LoadType", LoadType);
    // The field names are saved as one bar-joined string under "DestFields" and split back on
    // load.
    ini.WriteString(section, "DestFields", JoinBarList(FieldNames));
}

void FakeCollectionDestOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    Collection = ini.ReadString(section, "Collection", "");
    LoadType = ini.ReadString(section, "LoadType", "");
    FieldNames = SplitBarList(ini.ReadString(section, "DestFields", ""));
}

bool FakeCollectionDestOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const FakeCollectionDestOptions*>(&other);
    // The base comparison runs only once other is known to be a collection; collection and load
    // type must match too.
    return o && TDestOptions::SameAs(other) && Collection == o->Collection &&
           LoadType == o->LoadType;
}

std::unique_ptr<TDataWriter> FakeCollectionDestOptions::CreateWriter() {
    return std::make_unique<TMemoryDataWriter>(FieldNames);
}

// Copies the names into the writer that Writer() already holds, so a writer made before the names
// changed keeps up with them.
void FakeCollectionDestOptions::ConfigureWriter() { MemoryWriter().FieldNames = FieldNames; }

void FakeCollectionDestOptions::RefreshAfterNTo1First(const std::vector<std::string>& names) {
    FieldNames = names;
    // After the first item of an N-to-1 run, the given names become the destination fields and go
    // straight to the writer.
    ConfigureWriter();
}

void FakeCollectionsContainOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "LoadType", LoadType);
}

void FakeCollectionsContainOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    LoadType = ini.ReadString(section, "LoadType", "");
}

bool FakeCollectionsContainOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const FakeCollectionsContainOptions*>(&other);
    return o && LoadType == o->LoadType;
}

void FakeCollectionsContainOptions::SetCurrentItem(TDestOptions& destOptions,
                                                   const TReferableItems& items) {
    // Only a collection destination is renamed, to MakeItemName of the items' destination name;
    // any other destination is left as it is.
    if (auto* collection = dynamic_cast<FakeCollectionDestOptions*>(&destOptions))
        collection->Collection = MakeItemName(items.DestName());
}

void FakeNToNItemMapOptions::SelectItem(int index) {
    sourceSet_->SelectItem(index);
    // The destination is named after the source is selected, so GetSourceName already returns the
    // newly chosen table.
    destSet_->SetCurrentItem(TReferableItems{{sourceSet_->SourceOptions().GetSourceName()}});
}

}  // namespace quarlen::test
