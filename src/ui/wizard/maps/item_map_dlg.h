// The item map page of many-tables-to-many-collections sessions: which
// table goes into which collection, and the field map of each.
#pragma once

#include "ui/wizard/wizard_dlg.h"

namespace quarlen {

class TItemMapDlg : public TWizardDlg {
public:
    // The columns of grdTables; the run page's item grid uses the same.
    enum TColumn { kInclude, kSourceItem, kDestItem, kFields, kResult, kRows };

    TItemMapDlg();
    std::string ClassName() const override { return "TItemMapDlg"; }
};

}  // namespace quarlen
