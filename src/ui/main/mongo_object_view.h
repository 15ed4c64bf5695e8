// The target tree: the MongoDB database with its collections, and the popup
// items that refresh, drop a collection and view its documents.
#pragma once

#include "ui/main/object_browser.h"

namespace quarlen {

class TMongoObjectFactory;

class TMongoObjectView : public TObjectBrowser {
public:
    enum { kImageDatabase = 0, kImageCollections = 1, kImageCollection = 3 };

    TMongoObjectView(QTreeWidget& tree, QMenu& popup);

    void Bind(TMongoObjectFactory& factory);
    void Unbind();
    void Refresh();
    // The selected collection; empty when none is selected.
    std::string GetSelectedCollection() const;

protected:
    void SelectionChanged() override;

private:
    void Fill();
    void DropCollection();

    TMongoObjectFactory* factory_ = nullptr;
    QTreeWidgetItem* collections_ = nullptr;
    QAction* actDropCollection_;
    QAction* actViewCollection_;
};

}  // namespace quarlen
