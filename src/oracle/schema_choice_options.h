// The choice of many tables of one schema, walked one by one by the
// many-table source sets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oracle/source_part_options.h"
#include "session/set_options.h"

namespace quarlen {

class TDBObjectFactory;

class TSchemaChoiceOptions : public TSourceSetChoiceOptions {
public:
    // Takes the process-wide database object factory of the application object.
    TSchemaChoiceOptions();
    explicit TSchemaChoiceOptions(TDBObjectFactory& factory);

    std::string ClassName() const override { return "TSchemaChoiceOptions"; }

    TSourceSchemaOptions& SchemaOptions() { return schemaOptions_; }
    TSourceItemsOptions& ItemsOptions() { return itemsOptions_; }

    // The schema keys, then "SelectedItems".
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // Same schema options and the same chosen tables in the same order.
    bool SameAs(const TDataConvertModel& other) const override;

    // Empty when nothing is chosen.
    std::string GetFirstItem() const override;
    int GetItemCount() const override;
    // Points a table source at the schema and the index-th chosen table.
    void ApplyItem(TSourceOptions& sourceOptions, int index) override;
    // Letter case ignored; -1 when not chosen.
    int IndexOfItem(const std::string& name) const override;
    std::vector<std::string> GetItems() const override { return itemsOptions_.SelectedItems; }
    // The schema, or the connection's database name when the schema is empty.
    std::string GetSetName() const override;

private:
    TSourceSchemaOptions schemaOptions_;
    TSourceItemsOptions itemsOptions_;
};

}  // namespace quarlen
