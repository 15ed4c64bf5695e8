// A conversion session: seven option models in a fixed order (convert type,
// source set, destination set, item map, rows select, misc, embeds) and the
// convert item through which each item is prepared for a run. The list
// order is the order of saving, loading and comparing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/convert_item.h"
#include "session/convert_type_options.h"
#include "session/embed_options.h"
#include "session/item_map_options.h"
#include "session/misc_options.h"
#include "session/rows_select_options.h"
#include "session/set_options.h"
#include "session/task_session.h"

namespace quarlen {

class TConvertSessionObjectFactory;

class TConvertSession : public TTaskSession {
public:
    // Built by the session object factory, which creates the set and map models for the kind.
    TConvertSession(TConvertSessionObjectFactory& factory, const TConvertTypeOptions& typeOptions);
    ~TConvertSession() override;

    TConvertTypeOptions& ConvertTypeOptions() { return *typeOptions_; }
    const TConvertTypeOptions& ConvertTypeOptions() const { return *typeOptions_; }
    TSourceSetOptions& SourceSetOptions() { return *sourceSet_; }
    TDestSetOptions& DestSetOptions() { return *destSet_; }
    const TDestSetOptions& DestSetOptions() const { return *destSet_; }
    TItemMapOptions& ItemMapOptions() { return *itemMap_; }
    TConvertRowsSelectOptions& RowsSelectOptions() { return *rowsSelect_; }
    TConvertMiscOptions& MiscOptions() { return *misc_; }
    TEmbedOptions& EmbedOptions() { return *embed_; }
    const TEmbedOptions& EmbedOptions() const { return *embed_; }
    TConvertItem& ConvertItem() { return *convertItem_; }
    const std::vector<TDataConvertModel*>& Models() const { return models_; }

    void SaveToFile(const std::string& file) override;
    void LoadFromFile(const std::string& file) override;
    bool SameAs(const TTaskSession& other) const override;
    void WriteToFile(const std::string& file) override;
    bool IsBlank() const override;
    std::unique_ptr<TTaskSession> NewSession() const override;
    std::string GetDefaultCaption() const override;

    // Called by the executor for each item, in this order. ConfigOne also
    // points the convert item at the embeds of the item (ConvertItem().Embeds).
    int ItemCount() const;
    void ConfigOne(int index);
    bool ShouldConvertItem() const;
    void AfterConvertOne(int index);
    std::string GetSourceName() const;
    std::string GetDestName() const;
    // "DB: ..., Table: schema.table" of the current item, for run summaries.
    std::string GetItemDescription() const;

private:
    std::string EffectiveSection();

    TConvertSessionObjectFactory& factory_;
    std::unique_ptr<TConvertTypeOptions> typeOptions_;
    std::unique_ptr<TSourceSetOptions> sourceSet_;
    std::unique_ptr<TDestSetOptions> destSet_;
    std::unique_ptr<TItemMapOptions> itemMap_;
    std::unique_ptr<TConvertRowsSelectOptions> rowsSelect_;
    std::unique_ptr<TConvertMiscOptions> misc_;
    std::unique_ptr<TEmbedOptions> embed_;
    std::vector<TDataConvertModel*> models_;
    std::unique_ptr<TConvertItem> convertItem_;
};

}  // namespace quarlen
