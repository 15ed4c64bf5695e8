// The source tree: the schema's tables and views under the root named after
// the database (then the schema), the schema list above it, and the popup
// items that refresh, drop a table, show its structure and view its data.
#pragma once

#include <QComboBox>
#include <QLabel>

#include "ui/main/object_browser.h"

namespace quarlen {

class TDBObjectFactory;

class TDBObjectView : public TObjectBrowser {
public:
    enum { kImageDatabase, kImageTables, kImageViews, kImageTable, kImageView };

    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemaCombo, QMenu& popup);

    void Bind(TDBObjectFactory& factory);
    void Unbind();
    // Refills "Tables" and "Views" from the chosen schema.
    void Refresh();
    // The selected table; empty when no table is selected.
    std::string GetSelectedTable() const;
    // The selected table or view; empty when neither is selected.
    std::string GetSelectedObject() const;
    std::string GetSchema() const;
    // Raised by "Embed related tables" with the selected table.
    std::function<void(const std::string& table)> OnEmbedRelated;

protected:
    void SelectionChanged() override;

private:
    void FillSchemas();
    void BuildTree();
    void Fill();
    void SchemaChanged();
    void DropTable();
    void ViewTableStruct();
    // The selected table, or "Please select a table." and empty.
    std::string RequireTable() const;

    QLabel& schemaLabel_;
    QComboBox& schemaCombo_;
    TDBObjectFactory* factory_ = nullptr;
    QTreeWidgetItem* tables_ = nullptr;
    QTreeWidgetItem* views_ = nullptr;
    QAction* actDropTable_;
    QAction* actViewTableStruct_;
    QAction* actEmbedRelated_;
};

}  // namespace quarlen
