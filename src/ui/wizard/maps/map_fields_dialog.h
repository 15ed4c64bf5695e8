// The "Map Fields" dialog of the item map: the field map grid of one table
// and its collection, with a pick list of the collection's fields, driven by
// the fields mapper of the item map's "Fields" column.
#pragma once

#include <QDialog>

#include "dest/fields_map.h"
#include "ui/wizard/maps/field_map_page.h"

namespace quarlen {

class TMapFieldsDlg : public QDialog, public IMapFieldsDialog {
public:
    explicit TMapFieldsDlg(QWidget* parent = nullptr);

    void SetOptions(TSourceOptions& sourceOptions, TDestOptions& destOptions) override;
    void SetMapText(const std::string& text) override;
    void ProposeMap() override;
    bool ShowModal() override;
    std::string GetMapText() const override;

    TMongoCollectionFieldMapController& Controller() { return controller_; }

private:
    TFieldMapUIPackage package_;
    TMongoCollectionFieldMapController controller_;
};

}  // namespace quarlen
