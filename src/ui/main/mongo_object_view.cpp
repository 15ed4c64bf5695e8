/*
 * Fills the target tree with one root node for the MongoDB database and a Collections node under
 * it, which lists the collection names read from the factory's dictionary. Bind sets the factory
 * and builds the tree; until it is called, Fill does nothing, and Unbind clears the tree and
 * disables the popup items. The popup adds Refresh, Drop Collection and View Collection. Drop and
 * View are enabled only while a collection node is selected, and View hands off to the main window
 * through OnViewData.
 */
#include "ui/main/mongo_object_view.h"

#include <QMessageBox>

#include "dest/mongo_object_factory.h"
#include "ui/logon_form.h"
#include "ui/ui_messages.h"

namespace quarlen {

namespace {

// The name as a JSON string: a quote or backslash in it cannot end the text early.
std::string JsonQuoted(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        // For example, the name a"b becomes "a\"b" with its surrounding quotes.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

TMongoObjectView::TMongoObjectView(QTreeWidget& tree, QMenu& popup) : TObjectBrowser(tree, popup) {
    AddMenuItem("Refresh", "Refresh Object Tree", [this] { Fill(); });
    actDropCollection_ =
        AddMenuItem("Drop Collection", "Drop Collection", [this] { DropCollection(); });
    actViewCollection_ = AddMenuItem("View Collection", "View Collection", [this] {
        if (OnViewData) OnViewData();
    });
    // All items stay disabled until Bind supplies a database.
    SetMenuItemsEnabled(false);
}

void TMongoObjectView::Bind(TMongoObjectFactory& factory) {
    factory_ = &factory;
    // The tree is cleared first, so binding again does not leave a second root.
    Clear();
    const std::string name = factory.GetDictionary().GetDatabaseName();
    QTreeWidgetItem* root = AddNode(nullptr, QString::fromStdString(name), kImageDatabase);
    collections_ = AddNode(root, "Collections", kImageCollections, true);
    Fill();
    SetMenuItemsEnabled(true);
    // SetMenuItemsEnabled(true) also enabled Drop and View, so SelectionChanged is called to turn
    // them back off when no collection is selected.
    SelectionChanged();
}

void TMongoObjectView::Unbind() {
    Clear();
    collections_ = nullptr;
    SetMenuItemsEnabled(false);
    factory_ = nullptr;
}

void TMongoObjectView::Fill() {
    // When the view is unbound, or the Collections node is missing, nothing is read.
    if (!factory_ || !collections_) return;
    FillShown([this] {
        ReplaceChildren(*collections_, factory_->GetDictionary().GetCollectionNames(),
                        kImageCollection);
    });
}

void TMongoObjectView::Refresh() { Fill(); }

std::string TMongoObjectView::GetSelectedCollection() const {
    // After Unbind, collections_ is null and the answer is empty.
    return collections_ ? SelectedChildOf(collections_) : std::string();
}

void TMongoObjectView::SelectionChanged() {
    // A collection counts as selected only when it is a level-2 node directly under Collections,
    // with the root at level 0 and Collections at level 1.
    const bool selected = factory_ && !GetSelectedCollection().empty();
    actDropCollection_->setEnabled(selected);
    actViewCollection_->setEnabled(selected);
}

void TMongoObjectView::DropCollection() {
    const std::string name = GetSelectedCollection();
    if (name.empty()) {
        ShowUIMessage("Please select a collection.");
        return;
    }
    const auto answer = QMessageBox::question(
        Tree().window(), "Quarlen", QString::fromStdString("Drop collection " + name + "?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok) return;
    // A collection named logs sends {drop:"logs"}; the tree is then read again so the dropped
    // collection disappears.
    factory_->GetConnection().RunCommand("{drop:" + JsonQuoted(name) + "}");
    Fill();
}

}  // namespace quarlen
