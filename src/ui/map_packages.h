// The packages of the mapping pages: the item map grid of many-to-many
// sessions and the field map grid of the target page.
#pragma once

#include <QAbstractButton>
#include <QCheckBox>
#include <QTableWidget>
#include <memory>

#include "ui/ui_package.h"

namespace quarlen {

// Which columns of the item map grid hold what the run page's batch output
// writes; the defaults are the item map grid's own layout.
struct TItemMapColumnConfig {
    int SourceColumn = 1;
    int ResultColumn = 4;
    int ConvertedColumn = 5;
    int DestColumn = 2;
};

// One-to-one and many-to-one sessions have no item map page.
class TNullItemMapUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TNullItemMapUIPackage"; }
};

class TItemMapUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TItemMapUIPackage"; }
    void BindControls(QWidget* form) override;

    QTableWidget* Grid = nullptr;
    QAbstractButton* SelectAllButton = nullptr;
    QAbstractButton* SelectNoneButton = nullptr;
    TItemMapColumnConfig& ColumnConfig() { return columnConfig_; }

private:
    TItemMapColumnConfig columnConfig_;
};

class TFieldMapUIPackage : public TPartUIPackage {
public:
    std::string ClassName() const override { return "TFieldMapUIPackage"; }
    void BindControls(QWidget* form) override;

    // Optional: without it column mapping is always on.
    QCheckBox* MapColumnsCheck = nullptr;
    QTableWidget* Grid = nullptr;
    QAbstractButton* SelectAllButton = nullptr;
    QAbstractButton* SelectNoneButton = nullptr;
};

}  // namespace quarlen
