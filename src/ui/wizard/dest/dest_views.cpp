/*
 * Puts collection names and load or import types into the controls of the target pages and reads
 * them back. Both views fill their lists from the Mongo dictionary when they are built. The
 * one-collection view sends its combo changes to DoChange and checks that a collection was given.
 */
#include "ui/wizard/dest/dest_views.h"

#include <QComboBox>
#include <QTableWidget>

#include "mongo/mongo_dictionary.h"
#include "ui/wizard/dest/radio_group.h"
#include "ui/wizard/page_message.h"

namespace quarlen {

TMongoCollectionDestView::TMongoCollectionDestView(QComboBox* collection, QComboBox* loadType,
                                                   TMongoDictionary& dictionary)
    : collection_(collection), loadType_(loadType) {
    // Index -1 after filling means no existing collection is chosen, and the text stays empty
    // until options or a source name set it.
    collection_->clear();
    for (const std::string& name : dictionary.GetCollectionNames())
        collection_->addItem(QString::fromStdString(name));
    collection_->setCurrentIndex(-1);
    // Typing a name and choosing one both change the combo box's text.
    SetEvent(collection_, "OnChange", [this](QObject* sender) { DoChange(sender); });
    // Changes to either combo reach the view's DoChange; RegisterEvent is called for both events.
    SetEvent(loadType_, "OnChange", [this](QObject* sender) { DoChange(sender); });
    RegisterEvent(collection_, "OnChange");
    RegisterEvent(loadType_, "OnChange");
}

std::string TMongoCollectionDestView::GetCollection() const {
    return collection_->currentText().toStdString();
}

void TMongoCollectionDestView::SetCollection(const std::string& name) {
    collection_->setCurrentText(QString::fromStdString(name));
}

std::string TMongoCollectionDestView::GetLoadType() const {
    return loadType_->currentText().toStdString();
}

void TMongoCollectionDestView::SetLoadType(const std::string& loadType) {
    // An exact, case-sensitive match only. An unknown text makes findText give -1, which leaves no
    // item selected.
    loadType_->setCurrentIndex(loadType_->findText(QString::fromStdString(loadType),
                                                   Qt::MatchFixedString | Qt::MatchCaseSensitive));
}

void TMongoCollectionDestView::TakeSourceName(const std::string& name) {
    // The blocker keeps the combo's own signals quiet while the text is set. The single DoChange
    // call after it then reports the change once, and an empty name clears the text without
    // reporting anything.
    const QSignalBlocker quiet(collection_);
    SetCollection(name);
    if (!name.empty()) DoChange(collection_);
}

bool TMongoCollectionDestView::CheckInput() {
    // A name made only of spaces counts as missing.
    if (collection_->currentText().trimmed().isEmpty())
        return RefuseInput(collection_, "Input collection name");
    return true;
}

TMongoCollectionsContainView::TMongoCollectionsContainView(QTableWidget* collections,
                                                           TRadioGroup* importType,
                                                           TMongoDictionary& dictionary)
    : importType_(importType) {
    // Any rows already in the grid are dropped first. The grid is not kept by the view; it only
    // shows the names.
    collections->setRowCount(0);
    for (const std::string& name : dictionary.GetCollectionNames()) {
        const int row = collections->rowCount();
        collections->insertRow(row);
        collections->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(name)));
    }
}

std::string TMongoCollectionsContainView::GetImportType() const {
    return importType_->Text().toStdString();
}

void TMongoCollectionsContainView::SetImportType(const std::string& importType) {
    importType_->SetText(QString::fromStdString(importType));
}

}  // namespace quarlen
