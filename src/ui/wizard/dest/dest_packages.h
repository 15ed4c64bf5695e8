// The UI packages of the target pages: one collection with its load type,
// the collection list with the import type of a set, and the destination
// area of a set made of the latter.
#pragma once

#include <QComboBox>
#include <QTableWidget>
#include <memory>
#include <string>

#include "ui/data_convert_controller.h"
#include "ui/ui_package.h"
#include "ui/wizard/dest/radio_group.h"

namespace quarlen {

class TMongoCollectionDestUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TMongoCollectionDestUIPackage"; }
    void BindControls(QWidget* form) override;

    QComboBox* CollectionCombo = nullptr;
    QComboBox* LoadTypeCombo = nullptr;
};

class TMongoCollectionsContainUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TMongoCollectionsContainUIPackage"; }
    void BindControls(QWidget* form) override;

    QTableWidget* CollectionsGrid = nullptr;
    TRadioGroup* ImportTypeGroup = nullptr;
};

// The destination area of a set: the contain package of the item type.
class TNItemDestSetUIPackage : public TPartUIPackage, public IConvertTypeAware {
public:
    std::string ClassName() const override { return "TNItemDestSetUIPackage"; }
    // Item type = the destination type without "Set".
    void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void BindControls(QWidget* form) override { ContainPackage().BindControls(form); }

    const std::string& ItemType() const { return itemType_; }
    TPartUIPackage& ContainPackage() const;

private:
    std::string itemType_;
    std::unique_ptr<TPartUIPackage> contain_;
};

}  // namespace quarlen
