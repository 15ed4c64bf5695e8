// The UI packages of the source pages: the controls of the schema, table,
// query and table-list parts, found by name on the page window, and the
// packages that put these parts together for one table, one query or a set
// of tables.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <memory>
#include <string>

#include "session/session_object_factory.h"
#include "ui/data_convert_controller.h"
#include "ui/ui_package.h"

namespace quarlen {

class TSourceSchemaUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TSourceSchemaUIPackage"; }
    void BindControls(QWidget* form) override;

    QLabel* SchemaLabel = nullptr;
    QComboBox* SchemaCombo = nullptr;
    QCheckBox* ShowViewsCheck = nullptr;
};

class TSourceTableUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TSourceTableUIPackage"; }
    void BindControls(QWidget* form) override;

    QLabel* TableLabel = nullptr;
    QComboBox* TableCombo = nullptr;
    QAbstractButton* ShowDataButton = nullptr;  // optional
};

class TTableSourceUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TTableSourceUIPackage"; }
    // The schema part, then the table part. Inside a set of tables the set
    // decides the schema and the table, so both lists are fixed and "Show
    // Views" is hidden.
    void BindControls(QWidget* form) override;

    std::string SetType = "SetType1To1";
    TSourceSchemaUIPackage SchemaPackage;
    TSourceTableUIPackage TablePackage;
};

class TSourceQueryUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TSourceQueryUIPackage"; }
    void BindControls(QWidget* form) override;

    QPlainTextEdit* SqlEdit = nullptr;
    QAbstractButton* GetFieldsButton = nullptr;  // optional
    QAbstractButton* RunButton = nullptr;        // optional
};

class TQuerySourceUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TQuerySourceUIPackage"; }
    void BindControls(QWidget* form) override { QueryPackage.BindControls(form); }

    TSourceQueryUIPackage QueryPackage;
};

// A source page with the grid of sample rows under the package of its origin type.
class TShowDataSourceUIPackage : public TPartUIPackage, public IOriginTypeAware {
public:
    std::string ClassName() const override { return "TShowDataSourceUIPackage"; }
    // Creates the origin package ("Table_Origin": a TTableSourceUIPackage).
    void SetOriginType(const std::string& originType) override;
    // The origin package first, then the optional grdData.
    void BindControls(QWidget* form) override;

    TPartUIPackage& OriginPackage() const;
    QTableWidget* DataGrid = nullptr;

private:
    std::unique_ptr<TPartUIPackage> origin_;
};

class TSourceItemsUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TSourceItemsUIPackage"; }
    // grdTableList, or grdCollectionList on a window without it.
    void BindControls(QWidget* form) override;

    QTableWidget* ItemsGrid = nullptr;
    QAbstractButton* SelectAllButton = nullptr;
    QAbstractButton* SelectNoneButton = nullptr;
};

class TSchemaChoiceUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TSchemaChoiceUIPackage"; }
    void BindControls(QWidget* form) override;

    TSourceSchemaUIPackage SchemaPackage;
    TSourceItemsUIPackage ItemsPackage;
};

// The source area of a set of tables: the choice package of the item type.
class TNItemSourceSetUIPackage : public TPartUIPackage, public IConvertTypeAware {
public:
    std::string ClassName() const override { return "TNItemSourceSetUIPackage"; }
    // Item type = the source type without "Set"; set type by the session's shape.
    void SetConvertTypeOptions(const TConvertTypeOptions& typeOptions) override;
    void BindControls(QWidget* form) override;

    const std::string& ItemType() const { return itemType_; }
    const std::string& SetType() const { return setType_; }
    TPartUIPackage& ChoicePackage() const;

private:
    std::string itemType_, setType_;
    std::unique_ptr<TPartUIPackage> choice_;
};

}  // namespace quarlen
