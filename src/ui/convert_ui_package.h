// The UI of one whole session: the eight page-part packages, created for
// the session's kind through the session object factory.
#pragma once

#include <memory>

#include "session/convert_type_options.h"
#include "ui/execute_page.h"
#include "ui/options_pages.h"

namespace quarlen {

class TConvertUIPackage : public TUIPackage {
public:
    std::string ClassName() const override { return "TConvertUIPackage"; }

    // The kind's class ("TConvertUIPackage" or "TBatchConvertUIPackage"),
    // with its parts created for the kind.
    static std::unique_ptr<TConvertUIPackage> Create(const TConvertTypeOptions& typeOptions);

    // Binds all eight parts to one form, in field order.
    void BindControls(QWidget* form) override;

    TPartUIPackage& SourceArea() const { return *sourceArea_; }
    TPartUIPackage& DestArea() const { return *destArea_; }
    TPartUIPackage& ItemMap() const { return *itemMap_; }
    TPartUIPackage& FieldMap() const { return *fieldMap_; }
    TPartUIPackage& Preview() const { return *preview_; }
    TConvertRowsSelectUIPackage& RowsSelect() const { return *rowsSelect_; }
    TConvertMiscUIPackage& Misc() const { return *misc_; }
    TPartUIPackage& Execute() const { return *execute_; }
    const TConvertTypeOptions* TypeOptions() const { return typeOptions_; }

protected:
    // Creates the parts in the order source area, destination area, item
    // map, field map, preview, rows select, execute, misc.
    virtual void CreateParts(const TConvertTypeOptions& typeOptions);

private:
    std::unique_ptr<TPartUIPackage> sourceArea_, destArea_, itemMap_, fieldMap_, preview_;
    std::unique_ptr<TConvertRowsSelectUIPackage> rowsSelect_;
    std::unique_ptr<TConvertMiscUIPackage> misc_;
    std::unique_ptr<TPartUIPackage> execute_;
    const TConvertTypeOptions* typeOptions_ = nullptr;
};

// Many tables into many collections: the run page's item grid shows the
// columns of the item map page.
class TBatchConvertUIPackage : public TConvertUIPackage {
public:
    std::string ClassName() const override { return "TBatchConvertUIPackage"; }

protected:
    void CreateParts(const TConvertTypeOptions& typeOptions) override;
};

// Hands the item map package's column configuration to the run page's grid
// output, when the session has both.
void ShareItemMapColumns(TPartUIPackage& itemMap, TPartUIPackage& execute);

}  // namespace quarlen
