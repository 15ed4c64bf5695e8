/*
 * Holds a schema and an ordered list of chosen table names and hands them out one at a time: the
 * caller asks for the item count, then calls ApplyItem with each index to point a table source at
 * that schema and table. The two option groups are saved, loaded and compared together, schema
 * first.
 */
#include "oracle/schema_choice_options.h"

#include <stdexcept>

#include "dbaccess/db_connection.h"
#include "oracle/db_object_factory.h"
#include "oracle/db_source_options.h"
#include "platform/text_codec.h"

namespace quarlen {

TSchemaChoiceOptions::TSchemaChoiceOptions() : TSchemaChoiceOptions(ApplicationDBObjectFactory()) {}

TSchemaChoiceOptions::TSchemaChoiceOptions(TDBObjectFactory& factory) : schemaOptions_(factory) {}

void TSchemaChoiceOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    schemaOptions_.SaveToIni(ini, section);
    itemsOptions_.SaveToIni(ini, section);
}

void TSchemaChoiceOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    schemaOptions_.LoadFromIni(ini, section);
    itemsOptions_.LoadFromIni(ini, section);
}

bool TSchemaChoiceOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSchemaChoiceOptions*>(&other);
    // A model of another class is never the same, even if its saved keys would match.
    return o && schemaOptions_.SameAs(o->schemaOptions_) && itemsOptions_.SameAs(o->itemsOptions_);
}

std::string TSchemaChoiceOptions::GetFirstItem() const {
    return itemsOptions_.SelectedItems.empty() ? std::string()
                                               : itemsOptions_.SelectedItems.front();
}

int TSchemaChoiceOptions::GetItemCount() const {
    return static_cast<int>(itemsOptions_.SelectedItems.size());
}

void TSchemaChoiceOptions::ApplyItem(TSourceOptions& sourceOptions, int index) {
    auto* tableSource = dynamic_cast<TTableSourceOptions*>(&sourceOptions);
    if (!tableSource)
        throw std::runtime_error("TSchemaChoiceOptions.ApplyItem needs a table source, not " +
                                 sourceOptions.ClassName());
    // Checked after the source type, so a wrong source fails with its class name even when the
    // index is also out of range.
    if (index < 0 || index >= GetItemCount())
        throw std::out_of_range("TSchemaChoiceOptions.ApplyItem: item " + std::to_string(index) +
                                " of " + std::to_string(GetItemCount()));
    tableSource->SetSchema(schemaOptions_.SourceSchema);
    tableSource->SetItemName(itemsOptions_.SelectedItems[static_cast<size_t>(index)]);
}

int TSchemaChoiceOptions::IndexOfItem(const std::string& name) const {
    for (int i = 0; i < GetItemCount(); ++i)
        if (SameTextAscii(itemsOptions_.SelectedItems[static_cast<size_t>(i)], name)) return i;
    return -1;
}

std::string TSchemaChoiceOptions::GetSetName() const {
    if (!schemaOptions_.SourceSchema.empty()) return schemaOptions_.SourceSchema;
    // The connection of the factory given at construction supplies the name, so an empty schema
    // names the set after that connection's database.
    return schemaOptions_.Factory().GetConnection().Database;
}

}  // namespace quarlen
