// The item map of the many-tables-to-many-collections kind: an explicit list
// of table-to-collection items, each with its own field map, selected one by
// one for a run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dest/item_map_columns.h"
#include "dest/map_text.h"
#include "session/item_map_options.h"

namespace quarlen {

class TNToNItemMapOptions : public TItemMapOptions {
public:
    TNToNItemMapOptions();
    ~TNToNItemMapOptions() override;

    // Shared with both column options.
    std::vector<TItemMapItem> Items;

    std::string ClassName() const override { return "TNToNItemMapOptions"; }
    // The source column's keys, then the destination column's.
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // The same items in the same order and the same field maps.
    bool SameAs(const TDataConvertModel& other) const override;

    // Creates the column options for the session's source and destination types.
    void SetTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void SetSourceSet(TSourceSetOptions* sourceSet) override;
    void SetDestSet(TDestSetOptions* destSet) override;
    // The number of included items.
    int GetItemCount() const override;
    // Points the source set and the collection options at the k-th included
    // item and applies its field map.
    void SelectItem(int index) override;
    void AfterConvertItem(int index) override;

    TItemMapSourceColumnOptions& SourceColumns() const;
    TItemMapDestColumnOptions& DestColumns() const;

private:
    // The position in Items of the k-th included item.
    int GetOriginIndex(int k) const;
    void SelectSourceItem(const std::string& sourceName);

    std::unique_ptr<TItemMapSourceColumnOptions> sourceColumns_;
    std::unique_ptr<TItemMapDestColumnOptions> destColumns_;
};

}  // namespace quarlen
