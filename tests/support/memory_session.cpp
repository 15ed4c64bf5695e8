/*
 * Backs the memory sessions with process-wide state: a catalogue of named prototype readers and an
 * ordered list of set tables, both function-local statics shared by every session. When a source
 * is configured, it looks up its table by name and assigns it to the session's reader, so rows and
 * faults set on a catalogue entry reach the run. The factory registers the option classes by name
 * and binds session roles to those names, so tables must be in the catalogue before a session is
 * configured.
 */
#include "support/memory_session.h"

#include <algorithm>

#include "base/rtti_util.h"
#include "base/run_settings.h"
#include "convert/export_settings.h"
#include "convert/pending_events.h"
#include "convert/tick_count.h"
#include "session/convert_session.h"

namespace quarlen::test {

ScopedRunState::ScopedRunState() {
    // Every tick read gets the same value, so any timing derived from ticks is the same on every
    // run.
    SetTickCountSource([] { return 5000.0; });
    // The catalogue is cleared here and again in the destructor, so neither an earlier test's
    // tables nor this test's tables reach the next test.
    TMemoryCatalogue::Clear();
    TDBExportSettings::SetNotCreateEmptyExportFile(false);
}

ScopedRunState::~ScopedRunState() {
    SetTickCountSource(nullptr);
    SetPendingEventsHandler(nullptr);
    SetGUIMode(false);
    TMemoryCatalogue::Clear();
}

std::map<std::string, TMemoryDataReader>& TMemoryCatalogue::Tables() {
    static std::map<std::string, TMemoryDataReader> tables;
    return tables;
}

std::vector<std::string>& TMemoryCatalogue::SetTables() {
    static std::vector<std::string> tables;
    return tables;
}

void TMemoryCatalogue::Clear() {
    Tables().clear();
    SetTables().clear();
}

TMemoryDataReader& TMemoryCatalogue::AddTable(const std::string& name, TMemoryDataReader table) {
    // emplace does not overwrite an existing key, so the old entry is erased first; adding a name
    // twice replaces the table. The returned reference points into the map and stays valid until
    // that entry is erased or Clear runs.
    Tables().erase(name);
    return Tables().emplace(name, std::move(table)).first->second;
}

TMemoryDataReader& TMemoryCatalogue::AddNumberedTable(const std::string& name, int rows,
                                                      const std::filesystem::path& badFileFolder) {
    TMemoryDataReader& table = AddTable(name, NumberedRowsReader(rows));
    // For example, name "T1" and folder /tmp/x give "/tmp/x/T1_bad.csv".
    table.BadFileName = (badFileFolder / (name + "_bad.csv")).string();
    return table;
}

bool TMemoryTableSourceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TMemoryTableSourceOptions*>(&other);
    // dynamic_cast gives null for any other options class, so those never compare equal; otherwise
    // both the table name and the selected column indexes must match.
    return o && o->tableName_ == tableName_ && o->SelectedColumnIndexes == SelectedColumnIndexes;
}

std::unique_ptr<TDataReader> TMemoryTableSourceOptions::CreateDataReader() {
    // The reader starts with no columns or rows; ConfigDataReader fills it.
    return std::make_unique<TMemoryDataReader>(std::vector<std::string>{}, TSampleRows{});
}

void TMemoryTableSourceOptions::ConfigDataReader() {
    auto found = TMemoryCatalogue::Tables().find(tableName_);
    // An unknown table name makes configuration throw std::runtime_error instead of reading an
    // empty table.
    if (found == TMemoryCatalogue::Tables().end())
        throw std::runtime_error("ORA-00942: table or view does not exist");
    // Assigns the catalogue table to the session's reader, so each configuration starts from the
    // catalogue's rows, columns, faults and counters.
    MemoryReader() = found->second;
}

std::string TMemoryTableSetChoiceOptions::GetFirstItem() const {
    const auto& tables = TMemoryCatalogue::SetTables();
    // An empty set list gives an empty first item.
    return tables.empty() ? std::string() : tables.front();
}

void TMemoryTableSetChoiceOptions::ApplyItem(TSourceOptions& sourceOptions, int index) {
    // at() throws std::out_of_range for an index outside the set list.
    sourceOptions.SetItemName(TMemoryCatalogue::SetTables().at(static_cast<size_t>(index)));
}

int TMemoryTableSetChoiceOptions::IndexOfItem(const std::string& name) const {
    const auto& tables = TMemoryCatalogue::SetTables();
    auto found = std::find(tables.begin(), tables.end(), name);
    // Gives the position in SetTables, or -1 when the name is absent; for example, {"A","B"} and
    // "B" give 1.
    return found == tables.end() ? -1 : static_cast<int>(found - tables.begin());
}

std::unique_ptr<TDataWriter> TMemoryCollectionDestOptions::CreateWriter() {
    return std::make_unique<TMemoryDataWriter>();
}

void TMemoryCollectionDestOptions::ConfigureWriter() { MemoryWriter().FieldNames = FieldNames; }

// Both the options and the current writer take the names, so items after the first one in an
// N-to-1 run write the same fields.
void TMemoryCollectionDestOptions::RefreshAfterNTo1First(const std::vector<std::string>& names) {
    FieldNames = names;
    MemoryWriter().FieldNames = names;
}

TMemorySessionObjectFactory::TMemorySessionObjectFactory() {
    // These registered names are the third arguments of the role bindings below, so the factory
    // can build each option class from its name.
    TRttiUtil::RegisterClass<TMemoryTableSourceOptions>("MemoryTableSourceOptions");
    TRttiUtil::RegisterClass<TMemoryTableSetChoiceOptions>("MemoryTableSetChoiceOptions");
    TRttiUtil::RegisterClass<TMemoryCollectionDestOptions>("MemoryCollectionDestOptions");
    AddSourceRole("Table", "SourceOptions", "MemoryTableSourceOptions");
    AddSourceRole("Table", "SourceSetChoiceOptions", "MemoryTableSetChoiceOptions");
    AddDestRole("MongoCollection", "DestOptions", "MemoryCollectionDestOptions");
}

std::unique_ptr<TConvertSession> NewMemorySession(TMemorySessionObjectFactory& factory,
                                                  const std::string& kind,
                                                  const std::string& table) {
    auto session = factory.CreateSession(TConvertTypeOptions::FromKind(kind));
    // An empty table name leaves the source unset; a many-table run picks its items through
    // ApplyItem.
    if (!table.empty()) MemorySource(*session).SetItemName(table);
    return session;
}

TMemoryTableSourceOptions& MemorySource(TConvertSession& session) {
    // A reference dynamic_cast throws std::bad_cast when the session's options are not memory
    // options.
    return dynamic_cast<TMemoryTableSourceOptions&>(session.SourceSetOptions().SourceOptions());
}

TMemoryCollectionDestOptions& MemoryDest(TConvertSession& session) {
    return dynamic_cast<TMemoryCollectionDestOptions&>(session.DestSetOptions().DestOptions());
}

}  // namespace quarlen::test
