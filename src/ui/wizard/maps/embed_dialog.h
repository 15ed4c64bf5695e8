// The windows that make an item's embeds: the list of embeds with its
// "Embed..." menu of related tables (on the field map page, in "Map
// Fields", and inside the Embed dialog for one level further), and the Embed
// dialog of one related table: the same field map grid as a top-level item,
// the kind, the field name and what an empty set becomes.
#pragma once

#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/embed_options.h"
#include "ui/wizard/maps/embed_choices.h"
#include "ui/wizard/maps/field_map_page.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quarlen {

// What the embeds of a list are made on: the embedding table (no table for
// a query's result, whose keys are named from its columns), its columns,
// and the level of the list's embeds (1 directly below the item).
struct TEmbedHost {
    std::string Schema;
    std::string Table;
    std::vector<std::string> Columns;
    int Depth = 1;
};

class TEmbedListEditor : public QWidget {
public:
    explicit TEmbedListEditor(QWidget* parent = nullptr);

    void SetHost(const TEmbedHost& host);
    const TEmbedHost& Host() const { return host_; }
    void SetEmbeds(std::vector<TEmbedSpec> embeds);
    const std::vector<TEmbedSpec>& Embeds() const { return embeds_; }
    // Raised after every change the user makes.
    std::function<void()> OnChange;

    // The related tables of the host from the source catalogue; a relation
    // embedded already is left out.
    std::vector<TEmbedChoice> Choices() const;
    // The Embed dialog of a new embed of the choice; on OK it is added.
    void Embed(const TEmbedChoice& choice);
    // The Embed dialog of the selected embed; on OK it replaces it.
    void EditSelected();
    void RemoveSelected();
    QTreeWidget& Tree() const { return *tree_; }

private:
    void FillChoiceMenu();
    void ShowEmbeds();
    // Runs the dialog on the embed; true and the changed embed on OK.
    bool RunDialog(TEmbedSpec& embed, int index);
    void Changed();

    TEmbedHost host_;
    std::vector<TEmbedSpec> embeds_;
    QTreeWidget* tree_;
    QMenu* choiceMenu_;
    QPushButton* editButton_;
    QPushButton* removeButton_;
};

class TEmbedDlg : public QDialog {
public:
    // The embed as it starts; relatedColumns are the related table's
    // columns; depth is the embed's own level; takenFields the field names
    // of the embeds beside it.
    TEmbedDlg(const TEmbedSpec& embed, const std::vector<std::string>& relatedColumns, int depth,
              std::vector<std::string> takenFields, QWidget* parent = nullptr);
    ~TEmbedDlg() override;

    // The embed as the dialog shows it.
    TEmbedSpec Embed() const;
    TFieldMapView& FieldView() const { return *view_; }
    // Null at the deepest level.
    TEmbedListEditor* NestedEditor() const { return nested_; }
    // Refuses an empty or taken field name and a grid without a field.
    void accept() override;

private:
    void BuildGrid(const std::vector<std::string>& relatedColumns);

    TEmbedSpec embed_;
    std::vector<std::string> takenFields_;
    QLineEdit* field_;
    QCheckBox* omitEmpty_;
    TFieldMapUIPackage package_;
    std::unique_ptr<TMongoCollectionFieldMapView> view_;
    TEmbedListEditor* nested_ = nullptr;
};

}  // namespace quarlen
