// The "Map Fields" dialog of the item map: the field map grid of one table
// and its collection, with a pick list of the collection's fields, driven by
// the fields mapper of the item map's "Fields" column, and the embeds of the
// table.
#pragma once

#include <QDialog>

#include "dest/fields_map.h"
#include "session/embed_options.h"
#include "ui/wizard/maps/embed_dialog.h"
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
    // The session's embeds (not owned), which the dialog shows for the
    // table of its options and changes on "OK"; without them the embed list
    // stays hidden.
    void SetEmbedOptions(TEmbedOptions* embeds);
    TEmbedListEditor& EmbedEditor() const { return *embedEditor_; }
    // The embed list shows the embeds of the table of the options.
    void ShowEmbeds();

private:
    TFieldMapUIPackage package_;
    TMongoCollectionFieldMapController controller_;
    TEmbedListEditor* embedEditor_;
    TEmbedOptions* embeds_ = nullptr;
    TSourceOptions* source_ = nullptr;
};

}  // namespace quarlen
