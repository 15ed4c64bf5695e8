// The page windows of the wizards: each window the factory names exists with
// the controls its page packages look up by name; "Next", "Back" and every
// way of closing raise the wizard's events; the run window's buttons follow
// the run.
#include "ui/wizard/wizard_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <vector>

#include "app/product_session_object_factory.h"
#include "support/error_text.h"
#include "support/session_fakes.h"
#include "ui/common_control_names.h"
#include "ui/execute_control_names.h"
#include "ui/map_control_names.h"
#include "ui/options_control_names.h"
#include "ui/wizard/convert_dlg.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/dest/dest_packages.h"
#include "ui/wizard/dest/radio_group.h"
#include "ui/wizard/maps/item_map_dlg.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/source/source_packages.h"
#include "ui/wizard/summary_dlg.h"
#include "ui/wizard/wizard_control_names.h"
#include "ui/wizard/wizard_dialogs.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

// One page window per case: the item type and dialog type passed to the factory, the class name it
// should return, and the page controls that the packages look up by name, in addition to the step
// list, Next and Cancel that every window has.
struct PageCase {
    const char* itemType;
    const char* dlgType;
    const char* window;
    std::vector<const char*> controls;
};

// The list is built once in a function-local static and shared by every test. The two Convert rows
// differ only in item type: Table gives the single-run window and TableSet gives the window with
// the extra batch progress controls.
const std::vector<PageCase>& PageCases() {
    static const std::vector<PageCase> cases = {
        {"Table",
         "Source",
         "TOpenTableDlg",
         {source_controls::lblSourceSchema, source_controls::cbbSourceSchema,
          source_controls::chkShowViews, source_controls::lblSourceTable,
          source_controls::cbbSourceTable, source_controls::grdData}},
        {"Query",
         "Source",
         "TOpenQueryDlg",
         {common_controls::edtSql, source_controls::btnGetFields, source_controls::grdData}},
        {"TableSet",
         "SourceSet",
         "TSelectSourceDBSchemaDlg",
         {source_controls::lblSourceSchema, source_controls::cbbSourceSchema,
          source_controls::chkShowViews, source_controls::grdTableList,
          common_controls::btnSelectAll, common_controls::btnSelectNone}},
        {"MongoCollection",
         "Dest",
         "TSetMongoCollectionDlg",
         {dest_controls::cbbDestCollection, dest_controls::cbbLoadType, common_controls::grdFields,
          common_controls::btnSelectAll, common_controls::btnSelectNone}},
        {"MongoCollectionSet",
         "DestSet",
         "TDestMongoCollectionListDlg",
         {dest_controls::grdCollectionList, dest_controls::rgConvertType}},
        {"MongoCollection",
         "Summary",
         "TSimpleSummaryDlg",
         {wizard_controls::memSummary, options_controls::cbbConvertRows,
          options_controls::edtConvertRows, options_controls::edtSkipRows,
          options_controls::lblSkipRows, options_controls::edtErrorsToAllow,
          common_controls::edtLogFile, options_controls::edtParallel}},
        {"Table",
         "Convert",
         "TOutputDlg",
         {execute_controls::pbConvert, execute_controls::lblMessage, execute_controls::lblNotify,
          execute_controls::lblPercent, execute_controls::memOutput, execute_controls::btnStop,
          common_controls::btnClose, execute_controls::btnSaveSession, execute_controls::btnView}},
        {"TableSet",
         "Convert",
         "TOutputAllDlg",
         {execute_controls::pbConvert, execute_controls::lblMessage, execute_controls::lblNotify,
          execute_controls::lblPercent, execute_controls::memOutput, execute_controls::pbBatch,
          execute_controls::lblBatchMessage, execute_controls::lblBatchNotify,
          execute_controls::lblBatchPercent}},
    };
    return cases;
}

class WizardDlgTest : public ::testing::Test {
protected:
    // Registration comes before any Create, because the factory can build only registered window
    // classes.
    void SetUp() override { RegisterWizardClasses(); }

    std::unique_ptr<TWizardDlg> Create(const std::string& itemType, const std::string& dlgType) {
        // Every window is built through CreateWizardDialog with factory_, the same path the wizard
        // takes.
        return CreateWizardDialog(factory_, itemType, dlgType);
    }

    TRARiRezezSessionObjectFactory factory_;
};

TEST_F(WizardDlgTest, EachWindowTheFactoryNamesHasTheControlsOfItsPage) {
    for (const PageCase& page : PageCases()) {
        std::unique_ptr<TWizardDlg> dlg = Create(page.itemType, page.dlgType);
        EXPECT_EQ(page.window, dlg->ClassName());
        // The object name is the class name without its leading letter: "TOpenTableDlg" becomes
        // "OpenTableDlg", the name that binding errors quote.
        EXPECT_EQ(std::string(page.window).substr(1), dlg->objectName().toStdString());
        for (const char* name :
             {wizard_controls::lstSteps, wizard_controls::btnNext, common_controls::btnCancel})
            EXPECT_NE(nullptr, dlg->findChild<QWidget*>(name)) << page.window << " " << name;
        for (const char* name : page.controls)
            EXPECT_NE(nullptr, dlg->findChild<QWidget*>(name)) << page.window << " " << name;
    }
    // The map window is built directly rather than through the factory and is checked only for its
    // tables grid.
    EXPECT_NE(nullptr, TItemMapDlg().findChild<QTableWidget*>(map_controls::grdTables));
}

TEST_F(WizardDlgTest, AnUnknownPageIsRefusedWithItsTypes) {
    // Table has no Dest page, and the refusal names both types joined by a slash.
    EXPECT_EQ("Error ItemType/DlgType: Table/Dest",
              test::MessageOf([&] { Create("Table", "Dest"); }));
}

TEST_F(WizardDlgTest, APackageOnTheWrongWindowNamesTheMissingControlAndTheWindow) {
    std::unique_ptr<TWizardDlg> table = Create("Table", "Source");
    // A target package bound to the table window fails and names the first control it cannot find
    // together with the window's object name.
    EXPECT_EQ("Can not find 'cbbDestCollection' in 'OpenTableDlg'",
              test::MessageOf([&] { TMongoCollectionDestUIPackage().BindControls(table.get()); }));
    // Optional controls may be missing: the query window has no run button.
    std::unique_ptr<TWizardDlg> query = Create("Query", "Source");
    TSourceQueryUIPackage package;
    package.BindControls(query.get());
    // The query package binds on the query window: its required controls are set, and the run
    // button stays null because this window has none.
    EXPECT_NE(nullptr, package.GetFieldsButton);
    EXPECT_EQ(nullptr, package.RunButton);
    // The package holds the very editor found by name, so the comparison is by pointer.
    EXPECT_EQ(query->findChild<QPlainTextEdit*>(common_controls::edtSql), package.SqlEdit);
}

TEST_F(WizardDlgTest, TheFirstPagesOfferNoBack) {
    std::unique_ptr<TWizardDlg> table = Create("Table", "Source");
    std::unique_ptr<TWizardDlg> query = Create("Query", "Source");
    std::unique_ptr<TWizardDlg> schema = Create("TableSet", "SourceSet");
    std::unique_ptr<TWizardDlg> dest = Create("MongoCollection", "Dest");
    // isVisible is true only when the window is shown, so the three windows whose Back is checked
    // are shown first; the schema window is checked by the absence of a Back button instead.
    for (TWizardDlg* dlg : {table.get(), query.get(), dest.get()}) dlg->show();
    EXPECT_FALSE(table->BackButton()->isVisible());
    EXPECT_FALSE(query->BackButton()->isVisible());
    EXPECT_EQ(nullptr, schema->findChild<QPushButton*>(wizard_controls::btnBack));
    EXPECT_TRUE(dest->BackButton()->isVisible());
}

// Each event passes the window itself, so the handlers can name it by ClassName.
TEST_F(WizardDlgTest, NextAndBackRaiseTheirEventsWithTheWindow) {
    std::unique_ptr<TWizardDlg> dlg = Create("MongoCollection", "Dest");
    std::vector<std::string> events;
    dlg->OnNext = [&](TWizardDlg& sender) { events.push_back("next " + sender.ClassName()); };
    dlg->OnBack = [&](TWizardDlg& sender) { events.push_back("back " + sender.ClassName()); };
    dlg->show();
    QTest::mouseClick(dlg->NextButton(), Qt::LeftButton);
    QTest::mouseClick(dlg->BackButton(), Qt::LeftButton);
    EXPECT_EQ(
        (std::vector<std::string>{"next TSetMongoCollectionDlg", "back TSetMongoCollectionDlg"}),
        events);
    // Neither Next nor Back hides the page; leaving it is up to the wizard's handlers.
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(WizardDlgTest, EveryWayOfClosingRaisesOnCloseOnceAndHidesThePage) {
    const std::vector<std::pair<const char*, std::function<void(TWizardDlg&)>>> ways = {
        {"Cancel", [](TWizardDlg& dlg) { QTest::mouseClick(dlg.CancelButton(), Qt::LeftButton); }},
        {"Escape", [](TWizardDlg& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); }},
        {"close box", [](TWizardDlg& dlg) { dlg.close(); }},
    };
    for (const auto& [way, close] : ways) {
        // A new window for each way, so one way's hidden window and close count do not carry over
        // to the next.
        std::unique_ptr<TWizardDlg> dlg = Create("MongoCollection", "Dest");
        int closes = 0;
        dlg->OnClose = [&](TWizardDlg&) { ++closes; };
        dlg->show();
        close(*dlg);
        // Exactly one: a way such as Cancel that also closes the window must not raise OnClose a
        // second time.
        EXPECT_EQ(1, closes) << way;
        EXPECT_FALSE(dlg->isVisible()) << way;
    }
}

TEST_F(WizardDlgTest, ClosingEndsTheModalLoopOfThePage) {
    std::unique_ptr<TWizardDlg> dlg = Create("MongoCollection", "Dest");
    // The zero-delay timer fires only once exec has started its event loop; without it, exec would
    // wait for a close that never comes.
    QTimer::singleShot(0, dlg.get(), [&] { dlg->CancelButton()->click(); });
    EXPECT_EQ(QDialog::Rejected, dlg->exec());
}

TEST_F(WizardDlgTest, TheStepListShowsEveryStepWithTheCurrentOneInBold) {
    std::unique_ptr<TWizardDlg> dlg = Create("MongoCollection", "Dest");
    // Each step is a pair of a short name and a description; one list entry is shown per pair.
    dlg->SetSteps({{"Source", "Config Source"}, {"Target", "Set Target"}, {"Summary", "Summary"}});
    dlg->SelectStep(1);
    auto* steps = dlg->findChild<QListWidget*>(wizard_controls::lstSteps);
    ASSERT_EQ(3, steps->count());
    // The entry text starts with the step's name and includes its description.
    EXPECT_TRUE(steps->item(1)->text().startsWith("Target"));
    EXPECT_TRUE(steps->item(1)->text().contains("Set Target"));
    EXPECT_EQ(1, dlg->SelectedStep());
    EXPECT_FALSE(steps->item(0)->font().bold());
    // Only the selected step is bold; the other entries keep the normal font.
    EXPECT_TRUE(steps->item(1)->font().bold());
}

TEST_F(WizardDlgTest, TheTargetPagesStartWithTheirDefaultChoices) {
    std::unique_ptr<TWizardDlg> dest = Create("MongoCollection", "Dest");
    auto* loadType = dest->findChild<QComboBox*>(dest_controls::cbbLoadType);
    EXPECT_EQ(QStringList({"Append", "Replace"}),
              QStringList({loadType->itemText(0), loadType->itemText(1)}));
    EXPECT_EQ("Append", loadType->currentText());
    // The collection combo is editable, so the user can type a collection name that is not in the
    // list.
    EXPECT_TRUE(dest->findChild<QComboBox*>(dest_controls::cbbDestCollection)->isEditable());
    std::unique_ptr<TWizardDlg> destSet = Create("MongoCollectionSet", "DestSet");
    auto* importType = destSet->findChild<TRadioGroup*>(dest_controls::rgConvertType);
    EXPECT_EQ(QStringList({"Replace", "Append"}), importType->Items());
    EXPECT_EQ("Replace", importType->Text());
    importType->SetText("Append");
    EXPECT_EQ(1, importType->ItemIndex());
    // Merge is not one of the items, so the index becomes -1 instead of staying at 1.
    importType->SetText("Merge");
    EXPECT_EQ(-1, importType->ItemIndex());
}

TEST_F(WizardDlgTest, TheSummaryPageShowsTheSessionAndAcceptsNoNegativeCounts) {
    // The fakes are registered before CreateSession, so the session comes from them and not from
    // real sources.
    test::RegisterSessionFakes();
    std::unique_ptr<TConvertSession> session =
        factory_.CreateSession(TConvertTypeOptions::FromKind("TableToMongoCollection"));
    std::unique_ptr<TWizardDlg> dlg = Create("MongoCollection", "Summary");
    dynamic_cast<TSummaryDlg&>(*dlg).ShowSummary(*session);
    // The editor joins lines with \n, so they are turned into \r\n before the text is compared
    // with the session's caption, which the comparison assumes uses \r\n.
    EXPECT_TRUE(dlg->findChild<QPlainTextEdit*>(wizard_controls::memSummary)
                    ->toPlainText()
                    .replace("\n", "\r\n")
                    .startsWith(QString::fromStdString(session->GetDefaultCaption())));
    EXPECT_TRUE(dlg->findChild<QPlainTextEdit*>(wizard_controls::memSummary)
                    ->toPlainText()
                    .startsWith("From : "));
    for (const char* name : {options_controls::edtConvertRows, options_controls::edtSkipRows,
                             options_controls::edtErrorsToAllow}) {
        auto* edit = dlg->findChild<QSpinBox*>(name);
        // The spin box clamps the value to its minimum, which the expected 0 shows is zero.
        edit->setValue(-5);
        EXPECT_EQ(0, edit->value()) << name;
    }
    EXPECT_EQ("All", dlg->findChild<QComboBox*>(options_controls::cbbConvertRows)->currentText());
    // The log file name is shown but cannot be edited on this page.
    EXPECT_TRUE(dlg->findChild<QLineEdit*>(common_controls::edtLogFile)->isReadOnly());
}

class ConvertDlgTest : public WizardDlgTest {
protected:
    // The TableSet run window is shown so that the visibility checks on its buttons hold.
    void SetUp() override {
        WizardDlgTest::SetUp();
        owned_ = Create("TableSet", "Convert");
        // dlg_ does not own the window; owned_ keeps it alive, and the cast reaches the run-window
        // buttons.
        dlg_ = dynamic_cast<TConvertDlg*>(owned_.get());
        dlg_->show();
    }
    // The order Back, Close, Save Session, View, Stop is the order used by the vectors the tests
    // expect.
    std::vector<bool> Enabled() const {
        return {dlg_->BackButton()->isEnabled(), dlg_->CloseButton()->isEnabled(),
                dlg_->SaveSessionButton()->isEnabled(), dlg_->ViewButton()->isEnabled(),
                dlg_->StopButton()->isEnabled()};
    }
    QString Output() const {
        return dlg_->findChild<QPlainTextEdit*>(execute_controls::memOutput)->toPlainText();
    }

    std::unique_ptr<TWizardDlg> owned_;
    TConvertDlg* dlg_ = nullptr;
};

TEST_F(ConvertDlgTest, StopAndViewStartDisabledAndOnlyStopWorksDuringARun) {
    EXPECT_FALSE(dlg_->NextButton()->isVisible());
    EXPECT_FALSE(dlg_->CancelButton()->isVisible());
    EXPECT_EQ("Close wizard and see import results", dlg_->CloseButton()->toolTip());
    // Before a run everything except View and Stop is enabled, and Next and Cancel are hidden on
    // this page.
    EXPECT_EQ((std::vector<bool>{true, true, true, false, false}), Enabled());
    dlg_->BeforeRun();
    // During a run only Stop is enabled.
    EXPECT_EQ((std::vector<bool>{false, false, false, false, true}), Enabled());
    dlg_->AfterRun();
    // After a run Stop turns off and View turns on; the other buttons come back.
    EXPECT_EQ((std::vector<bool>{true, true, true, true, false}), Enabled());
}

// "Stopped" is the executor's line (OneTableWizardTest shows it once); the
// window adds no second one.
TEST_F(ConvertDlgTest, StopAsksTheWizardAndAllowsClose) {
    int stops = 0;
    dlg_->OnStop = [&](TWizardDlg&) { ++stops; };
    dlg_->BeforeRun();
    // The click happens after BeforeRun, because Stop is disabled before a run and a disabled
    // button ignores clicks.
    QTest::mouseClick(dlg_->StopButton(), Qt::LeftButton);
    EXPECT_EQ(1, stops);
    EXPECT_FALSE(Output().contains("Stopped"));
    // Close is enabled again after Stop, even though BeforeRun disabled it.
    EXPECT_TRUE(dlg_->CloseButton()->isEnabled());
}

TEST_F(ConvertDlgTest, CloseClosesOnlyWhenTheWizardAgrees) {
    bool answer = false;
    int asked = 0, closes = 0;
    // The handler is asked on every click, and the window closes only when it sets canClose to
    // true.
    dlg_->OnCanClose = [&](TWizardDlg&, bool& canClose) {
        ++asked;
        canClose = answer;
    };
    dlg_->OnClose = [&](TWizardDlg&) { ++closes; };
    QTest::mouseClick(dlg_->CloseButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg_->isVisible());
    answer = true;
    QTest::mouseClick(dlg_->CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg_->isVisible());
    EXPECT_EQ(2, asked);
    // Trace: two clicks ask twice; only the second answer is true, so OnClose is raised once.
    EXPECT_EQ(1, closes);
}

TEST_F(ConvertDlgTest, SaveSessionAndViewRaiseTheirEvents) {
    std::vector<std::string> events;
    dlg_->OnSaveSession = [&](TWizardDlg&) { events.push_back("save"); };
    dlg_->OnView = [&](TWizardDlg&) { events.push_back("view"); };
    // AfterRun comes first because View starts disabled and would ignore the click.
    dlg_->AfterRun();
    QTest::mouseClick(dlg_->SaveSessionButton(), Qt::LeftButton);
    QTest::mouseClick(dlg_->ViewButton(), Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{"save", "view"}), events);
}

}  // namespace
}  // namespace quarlen
