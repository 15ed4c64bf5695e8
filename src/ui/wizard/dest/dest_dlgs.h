// The target page windows: one collection (with the field map of its
// columns) and one collection per table.
#pragma once

#include "ui/wizard/wizard_dlg.h"

namespace quarlen {

class TSetMongoCollectionDlg : public TWizardDlg {
public:
    TSetMongoCollectionDlg();
    std::string ClassName() const override { return "TSetMongoCollectionDlg"; }
};

class TDestMongoCollectionListDlg : public TWizardDlg {
public:
    TDestMongoCollectionListDlg();
    std::string ClassName() const override { return "TDestMongoCollectionListDlg"; }
};

}  // namespace quarlen
