// The wizards at work, for the screenshots: each picture is a page of a
// wizard that a user filled over the stand-ins (the test OCI library's SCOTT
// and a MongoDB test peer), from the chosen table to a finished, a stopped
// and a failed run. The screenshot test shows each page as it is and checks
// it; scripts/screenshots.sh saves it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <memory>
#include <string>

#include "dest/item_map_columns.h"
#include "dest/n_to_n_item_map.h"
#include "ui/common_control_names.h"
#include "ui/execute_control_names.h"
#include "ui/gui_application.h"
#include "ui/logged_on.h"
#include "ui/screenshot_windows.h"
#include "ui/window_helpers.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/convert_wizard.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/maps/item_map_page.h"
#include "ui/wizard/maps/map_fields_dialog.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/wizard_control_names.h"

namespace quarlen {
namespace {

using test::Control;
using test::Press;

// A wizard of the kind over the logged-on stand-ins, on its first page.
// Closing asks nothing, messages are kept, and a failed run is not shown in
// a message box: the page itself says what happened.
struct Tour {
    // With bigRows, SCOTT also has ORDER_LINES of that many rows.
    explicit Tour(const char* kind, int bigRows = 0) : type(TConvertTypeOptions::FromKind(kind)) {
        TGUIApplication::SetShowMessages(false);
        answers.Answer = false;
        stand.mongo.Insert("EMP", "{EMPNO: 7839, ENAME: \"KING\", JOB: \"PRESIDENT\", SAL: 5000, "
                                  "HIREDATE: \"1981-11-17\"}");
        if (bigRows > 0) stand.db.AddNumberedTable("ORDER_LINES", bigRows);
        wizard = NewConvertWizard(type);
        wizard->Start();
    }
    ~Tour() {
        wizard.reset();
        TGUIApplication::SetShowMessages(true);
    }

    TWizardDlg& First() const { return *wizard->Windows().front(); }
    void ChooseTable(const char* table) const {
        auto* tables = Control<QComboBox>(First(), source_controls::cbbSourceTable);
        tables->setCurrentIndex(tables->findText(table));
    }
    // The page, kept with the wizard and the stand-ins until the picture is
    // taken, laid out for its last texts as the event loop would.
    static std::shared_ptr<QWidget> Page(std::shared_ptr<Tour> tour, QWidget& page) {
        QApplication::processEvents();
        return std::shared_ptr<QWidget>(&page, [tour](QWidget*) {});
    }

    test::LoggedOn stand;
    test::UserAnswers answers;
    TConvertTypeOptions type;
    std::unique_ptr<TConvertWizard> wizard;
};

// One table: EMP, its field ENAME renamed NAME, into the collection "employees".
std::shared_ptr<Tour> TableTour(const char* table, int step) {
    auto tour = std::make_shared<Tour>("TableToMongoCollection");
    tour->ChooseTable(table);
    if (step == 0) return tour;
    Press(tour->First(), wizard_controls::btnNext);
    TWizardDlg& target = tour->wizard->DestWindow();
    Control<QComboBox>(target, dest_controls::cbbDestCollection)->setEditText("employees");
    auto* grid = Control<QTableWidget>(target, common_controls::grdFields);
    if (auto* name = qobject_cast<QComboBox*>(grid->cellWidget(1, 2))) name->setEditText("NAME");
    if (step == 1) return tour;
    Press(target, wizard_controls::btnNext);
    return tour;
}

// A table of many rows, up to the summary page.
std::shared_ptr<Tour> BigTableTour() {
    auto tour = std::make_shared<Tour>("TableToMongoCollection", 20000);
    tour->wizard->Preselect("SCOTT", "ORDER_LINES");
    Press(tour->First(), wizard_controls::btnNext);
    Press(tour->wizard->DestWindow(), wizard_controls::btnNext);
    return tour;
}

QUARLEN_SCREENSHOT_WINDOW("wizard_source_table", [] {
    auto tour = TableTour("EMP", 0);
    return Tour::Page(tour, tour->First());
});

QUARLEN_SCREENSHOT_WINDOW("wizard_target_collection", [] {
    auto tour = TableTour("EMP", 1);
    return Tour::Page(tour, tour->wizard->DestWindow());
});

QUARLEN_SCREENSHOT_WINDOW("wizard_summary", [] {
    auto tour = TableTour("EMP", 2);
    return Tour::Page(tour, tour->wizard->SummaryWindow());
});

QUARLEN_SCREENSHOT_WINDOW("wizard_run", [] {
    auto tour = BigTableTour();
    Press(tour->wizard->SummaryWindow(), wizard_controls::btnNext);
    return Tour::Page(tour, tour->wizard->ConvertWindow());
});

// Stop pressed a little into the run.
QUARLEN_SCREENSHOT_WINDOW("wizard_run_stopped", [] {
    auto tour = BigTableTour();
    TConvertDlg& run = tour->wizard->ConvertWindow();
    auto* bar = Control<QProgressBar>(run, execute_controls::pbConvert);
    QObject::connect(bar, &QProgressBar::valueChanged, &run, [&run, bar] {
        if (bar->value() >= 30 && run.StopButton()->isEnabled()) run.StopButton()->click();
    });
    Press(tour->wizard->SummaryWindow(), wizard_controls::btnNext);
    return Tour::Page(tour, run);
});

// The table was dropped after the session was made: the run fails and says why.
QUARLEN_SCREENSHOT_WINDOW("wizard_run_failed", [] {
    auto tour = TableTour("DEPT", 2);
    tour->stand.db.oracle.RunSql("SCOTT", "DROP TABLE DEPT;");
    Press(tour->wizard->SummaryWindow(), wizard_controls::btnNext);
    return Tour::Page(tour, tour->wizard->ConvertWindow());
});

QUARLEN_SCREENSHOT_WINDOW("wizard_source_query", [] {
    auto tour = std::make_shared<Tour>("QueryToMongoCollection");
    Control<QPlainTextEdit>(tour->First(), common_controls::edtSql)
        ->setPlainText("select EMPNO, ENAME, SAL\nfrom EMP\nwhere SAL > 1000\norder by SAL desc");
    Press(tour->First(), source_controls::btnGetFields);
    return Tour::Page(tour, tour->First());
});

// Tables into collections: DEPT and EMP; EMP has a collection, DEPT gets one.
// Next is pressed `step` times.
std::shared_ptr<Tour> TablesTour(int step) {
    auto tour = std::make_shared<Tour>("TableSetToMongoCollectionSet");
    auto* tables = Control<QTableWidget>(tour->First(), source_controls::grdTableList);
    CheckNames(*tables, {"DEPT", "EMP"});
    for (int i = 1; i <= step; ++i)
        Press(*tour->wizard->Windows()[static_cast<size_t>(i - 1)], wizard_controls::btnNext);
    return tour;
}

QUARLEN_SCREENSHOT_WINDOW("wizard_source_tables", [] {
    auto tour = TablesTour(0);
    return Tour::Page(tour, tour->First());
});

QUARLEN_SCREENSHOT_WINDOW("wizard_target_collections", [] {
    auto tour = TablesTour(1);
    return Tour::Page(tour, tour->wizard->DestWindow());
});

QUARLEN_SCREENSHOT_WINDOW("wizard_item_map", [] {
    auto tour = TablesTour(2);
    return Tour::Page(tour, *tour->wizard->Windows()[2]);
});

// "Map Fields" of EMP into its existing collection, as its Fields button shows it.
QUARLEN_SCREENSHOT_WINDOW("map_fields", [] {
    auto tour = TablesTour(2);
    auto& map = dynamic_cast<TNToNItemMapOptions&>(tour->wizard->Session().ItemMapOptions());
    auto& fields = dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map.DestColumns());
    auto& controller = dynamic_cast<TNToNItemMapController&>(
        tour->wizard->ViewConfiguration().ItemMapController());
    int emp = 0;  // among the included items
    for (const TItemMapItem& item : map.Items) {
        if (item.Source == "EMP") break;
        if (item.Included) ++emp;
    }
    map.SelectItem(emp);
    TMapFieldsDlg& dialog = controller.FieldsColumn().Dialog();
    dialog.SetOptions(map.SourceSet()->SourceOptions(), map.DestSet()->DestOptions());
    dialog.SetMapText(fields.FieldsMaps.Value("EMP"));
    return Tour::Page(tour, dialog);
});

QUARLEN_SCREENSHOT_WINDOW("wizard_run_tables", [] {
    auto tour = TablesTour(3);
    Press(tour->wizard->SummaryWindow(), wizard_controls::btnNext);
    return Tour::Page(tour, tour->wizard->ConvertWindow());
});

// The pictures of the runs show what they are for: a finished run with its
// count, a stopped one, a failed one with its reason.
TEST(WizardTour, TheRunPicturesShowTheirOutcome) {
    struct Case {
        std::string picture, output;
    };
    const Case cases[] = {{"wizard_run", "Total Convert Records: 20000"},
                          {"wizard_run_stopped", "Stopped"},
                          {"wizard_run_failed", "ORA-00942"},
                          {"wizard_run_tables", "Succeeded 2 tables"}};
    for (const Case& c : cases) {
        for (const auto& entry : test::ScreenshotWindows()) {
            if (entry.Name != c.picture) continue;
            std::shared_ptr<QWidget> page = entry.Make();
            const std::string output = Control<QPlainTextEdit>(*page, execute_controls::memOutput)
                                           ->toPlainText()
                                           .toStdString();
            EXPECT_NE(std::string::npos, output.find(c.output)) << c.picture << ":\n" << output;
        }
    }
}

}  // namespace
}  // namespace quarlen
