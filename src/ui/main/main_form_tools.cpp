// INTERIM (not committed)
#include "ui/main/main_form.h"
namespace quarlen {
void TMainForm::CreateToolActions() {
    for (const char* name :
         {"actOpenSql", "actQueryTarget", "actQuerySource", "actCreateBatchFile", "actSelectTask"})
        NewAction(
            name, name, [] {}, true);
    for (const char* name : {"actScheduledTasks", "actShowLog"}) NewAction(name, name, [] {});
    NewAction("actViewTableData", "View Table Data", [] {});
    NewAction("actViewCollectionData", "View Collection", [] {});
}
void TMainForm::ShowStartDialog() {}
}  // namespace quarlen
