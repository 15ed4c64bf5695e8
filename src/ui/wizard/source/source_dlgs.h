// The source page windows: one table, one query, a set of tables of one
// schema. Their controls carry the names the source page packages look up.
#pragma once

#include "ui/wizard/wizard_dlg.h"

class QCheckBox;
class QComboBox;

namespace quarlen {

class TSqlEdit;

// The grid of sample rows under a source, with its note.
class TShowDataDlg : public TWizardDlg {
public:
    static constexpr const char* kGridNote = "Max show 10 records in this grid";

protected:
    // "Back" is hidden: a single source is the first page of its wizard.
    explicit TShowDataDlg(const char* name);
    void AddDataGrid(int row);
};

class TOpenTableDlg : public TShowDataDlg {
public:
    TOpenTableDlg();
    std::string ClassName() const override { return "TOpenTableDlg"; }
};

class TOpenQueryDlg : public TShowDataDlg {
public:
    TOpenQueryDlg();
    std::string ClassName() const override { return "TOpenQueryDlg"; }
};

class TSelectSourceDBSchemaDlg : public TWizardDlg {
public:
    TSelectSourceDBSchemaDlg();
    std::string ClassName() const override { return "TSelectSourceDBSchemaDlg"; }
};

}  // namespace quarlen
