// The views of the source pages: the schema part, the table part, the query
// part and the list of tables of the set-of-tables page. They read the
// catalogue through the source dictionary and check what the user chose
// before the page may be left.
#pragma once

#include <string>
#include <vector>

#include "ui/data_convert_view.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

namespace quarlen {

class TDBDictionary;

class TSourceSchemaView : public TDataConvertView {
public:
    // Fills the schema list and selects the default schema.
    TSourceSchemaView(QLabel* label, QComboBox* schemas, QCheckBox* showViews,
                      TDBDictionary& dictionary);
    std::string GetSchema() const;
    // Nothing for an empty name; "Source DB Schema: "..." not exists." when absent.
    void SelectSchema(const std::string& name);
    bool GetShowViews() const;
    void SetShowViews(bool showViews);
    bool CheckInput() override;

private:
    QComboBox* schemas_;
    QCheckBox* showViews_;
};

class TSourceTableView : public TDataConvertView {
public:
    // Fills the table list of the default schema. The show-data button opens
    // the main window's data viewer, which the wizards do not have: it is hidden.
    TSourceTableView(QComboBox* tables, QAbstractButton* showData, TDBDictionary& dictionary);
    std::string GetTable() const;
    const std::string& Schema() const { return schema_; }
    bool ShowViews() const { return showViews_; }
    // Each refills the list when the value changes.
    void SetSchema(const std::string& name);
    void SetShowViews(bool showViews);
    // "Source DB Table: "..." not exists." when absent.
    void SelectTable(const std::string& name);
    bool CheckInput() override;

private:
    // The tables of the schema (then its views), keeping the chosen table when it is still there.
    void FillTables();

    QComboBox* tables_;
    TDBDictionary& dictionary_;
    std::string schema_;
    bool showViews_ = false;
};

class TSourceQueryView : public TDataConvertView {
public:
    // "Show Data" raises the change; typing in the editor does not.
    TSourceQueryView(QPlainTextEdit* sql, QAbstractButton* showData, QAbstractButton* run);
    std::string GetSql() const;
    void SetSql(const std::string& sql);
    bool CheckInput() override;

private:
    QPlainTextEdit* sql_;
};

class TSourceItemsView : public TDataConvertView {
public:
    // Ticking and the selection buttons raise no change.
    TSourceItemsView(QTableWidget* items, QAbstractButton* selectAll, QAbstractButton* selectNone);
    void FillItems(const std::vector<std::string>& names);
    void CheckItems(const std::vector<std::string>& names);
    std::vector<std::string> GetCheckedItems() const;
    bool CheckInput() override;

private:
    QTableWidget* items_;
};

}  // namespace quarlen
