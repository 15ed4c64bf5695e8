// The one-table wizard driven as a user would, over the test OCI library and
// a MongoDB test peer: pick a table, accept the proposed collection, run from
// the summary page and read the documents back; the run page refuses to
// close while the run goes on; go back from the run page and run again; a
// saved session reopens on the summary page; a refused check keeps the user
// on the page; closing one page closes every page once.
#include "ui/wizard/convert_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>

#include "../window_helpers.h"
#include "app/application.h"
#include "dest/dest_registration.h"
#include "support/mongo_collection_peer.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "support/test_env.h"
#include "ui/common_control_names.h"
#include "ui/execute_control_names.h"
#include "ui/gui_application.h"
#include "ui/options_control_names.h"
#include "ui/ui_messages.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/wizard_control_names.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// The pages visible now, by caption.
Names VisiblePages(const TConvertWizard& wizard) {
    // Walks the pages in wizard order and keeps the titles of the visible ones, so a one-element
    // result means exactly one page is showing.
    Names visible;
    for (TWizardDlg* window : wizard.Windows())
        if (window->isVisible()) visible.push_back(window->windowTitle().toStdString());
    return visible;
}

// Counts the close events each window receives.
class CloseCounter : public QObject {
public:
    // operator[] starts a count at zero for a window seen for the first time.
    std::map<QObject*, int> Closes;

protected:
    // Returning false lets each close event through unchanged; the filter only counts.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close) ++Closes[watched];
        return false;
    }
};

// The program's application object logged on to the test library's SCOTT
// and to a fresh database on the peer.
class WizardTest : public ::testing::Test {
protected:
    // Uses the first writer kind's peer and skips, with the reason, when that peer is missing. A
    // fresh database name keeps runs from seeing each other's documents. The application and the
    // reader share that database, and the Oracle fixture logs on with the application's own
    // connection.
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds().front());
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        const std::string database = test::FreshCollectionName("wizard");
        app_ = std::make_unique<test::PeerApplication>(peer, database);
        reader_ = std::make_unique<test::PeerDatabase>(peer, database);
        db_.oracle.Logon(app_->App().DBObjectFactory()->GetConnection());
        RegisterDestClasses();
        RegisterWizardClasses();
        TGUIApplication::SetShowMessages(false);
        // Messages shown to the user are collected so tests can check their text or check that
        // there were none.
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
        // Closing a changed session asks whether to save it; these tests decline.
        SetUIQuestionHandler([this](const std::string& text) {
            questions_.push_back(text);
            return false;
        });
    }
    // gtest calls TearDown after a skip too; resetting empty pointers and clearing handlers is
    // harmless then. The reader goes before the application.
    void TearDown() override {
        SetUIQuestionHandler({});
        SetUIMessageHandler({});
        TGUIApplication::SetShowMessages(true);
        reader_.reset();
        app_.reset();
    }

    // Returns a reference; the helper throws when the window has no such control.
    template <class T>
    static T& Control(const QWidget& window, const char* name) {
        return *test::Control<T>(window, name);
    }
    static void Click(const QWidget& window, const char* name) {
        Control<QPushButton>(window, name).click();
    }

    // Declared first, so it is destroyed last, after everything that may use it.
    test::ScopedConfigHome home_;
    test::OracleSourceFixture db_;
    std::unique_ptr<test::PeerApplication> app_;
    std::unique_ptr<test::PeerDatabase> reader_;
    Names messages_;
    Names questions_;
};

// A table-to-collection wizard on its first page.
class OneTableWizardTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function, so this check keeps the
        // wizard from being built without a peer.
        if (IsSkipped()) return;
        wizard_ = std::make_unique<T1To1Wizard>(type_);
        wizard_->Start();
    }
    // The wizard is destroyed before the base class releases the application it runs on.
    void TearDown() override {
        wizard_.reset();
        WizardTest::TearDown();
    }

    void ChooseTable(const QString& name) {
        auto& tables = Control<QComboBox>(wizard_->SourceWindow(), source_controls::cbbSourceTable);
        // findText answers -1 for an unknown name, and index -1 leaves no table chosen.
        tables.setCurrentIndex(tables.findText(name));
    }
    Names Visible() const { return VisiblePages(*wizard_); }
    // From the table page to the summary page, accepting what the target page proposes.
    void ToSummary(const QString& table) {
        // Neither Next is checked here; a refusal would leave a page other than Summary showing.
        ChooseTable(table);
        Click(wizard_->SourceWindow(), wizard_controls::btnNext);
        Click(wizard_->DestWindow(), wizard_controls::btnNext);
    }

    // Initialised before wizard_, and reused by tests that build their own wizard.
    const TConvertTypeOptions type_ = TConvertTypeOptions::FromKind("TableToMongoCollection");
    std::unique_ptr<T1To1Wizard> wizard_;
};

TEST_F(OneTableWizardTest, EveryPageShowsTheStepsWithItsOwnInBoldAndTheFirstHasNoBack) {
    const Names captions{"Source", "Target", "Summary", "Convert"};
    std::vector<TWizardDlg*> windows = wizard_->Windows();
    ASSERT_EQ(captions.size(), windows.size());
    // Page i must carry caption i and mark step i as its own.
    for (size_t i = 0; i < windows.size(); ++i) {
        EXPECT_EQ(captions[i], windows[i]->windowTitle().toStdString());
        EXPECT_EQ(static_cast<int>(i), windows[i]->SelectedStep());
    }
    EXPECT_EQ(windows[2], &wizard_->SummaryWindow());
    EXPECT_EQ(Names{"Source"}, Visible());
    // The first page has a Back button but hides it; compare the set wizard's first page, whose
    // BackButton() is null.
    EXPECT_FALSE(wizard_->SourceWindow().BackButton()->isVisible());
}

TEST_F(OneTableWizardTest, ATableRunsIntoTheProposedCollectionAndBackRunsAgain) {
    ToSummary("TEN");
    EXPECT_EQ(Names{"Summary"}, Visible());
    const QString summary =
        Control<QPlainTextEdit>(wizard_->SummaryWindow(), wizard_controls::memSummary)
            .toPlainText();
    EXPECT_TRUE(summary.startsWith("From : ")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("TEN") && summary.contains("\nTo : ")) << summary.toStdString();

    // The click returns only after the run has ended, which the count read right after relies on.
    // TEN gives 10 documents.
    Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Convert"}, Visible());
    const TConvertDlg& run = wizard_->ConvertWindow();
    EXPECT_EQ(10, reader_->Count("TEN"))
        << Control<QPlainTextEdit>(run, execute_controls::memOutput).toPlainText().toStdString();
    const std::string documents = reader_->ReadBack("TEN");
    EXPECT_NE(std::string::npos, documents.find("--- 9\n")) << documents;
    EXPECT_NE(std::string::npos, documents.find("NAME\tstring\t")) << documents;
    // The run is over: everything but "Stop" works again.
    EXPECT_TRUE(run.BackButton()->isEnabled());
    EXPECT_TRUE(run.CloseButton()->isEnabled());
    EXPECT_TRUE(run.SaveSessionButton()->isEnabled());
    EXPECT_FALSE(run.StopButton()->isEnabled());

    // Back keeps the run options; the second run saves them into the session first.
    Click(run, wizard_controls::btnBack);
    EXPECT_EQ(Names{"Summary"}, Visible());
    const TSummaryDlg& summaryPage = wizard_->SummaryWindow();
    // Index 1 with 3 rows and 6 skipped converts 3 rows. The collection is appended to, so the
    // total becomes 10 + 3 = 13.
    Control<QComboBox>(summaryPage, options_controls::cbbConvertRows).setCurrentIndex(1);
    Control<QSpinBox>(summaryPage, options_controls::edtConvertRows).setValue(3);
    Control<QSpinBox>(summaryPage, options_controls::edtSkipRows).setValue(6);
    Click(summaryPage, wizard_controls::btnNext);
    EXPECT_EQ(13, reader_->Count("TEN"));
    EXPECT_TRUE(messages_.empty()) << ::testing::PrintToString(messages_);
}

TEST_F(OneTableWizardTest, TheRunPageStaysOpenWhenClosedDuringTheRun) {
    ToSummary("NUMS");
    TConvertDlg& run = wizard_->ConvertWindow();
    // Counts the close attempts; the lambda tries to close the run page each time the bar moves
    // during the run.
    int attempts = 0;
    QObject::connect(&Control<QProgressBar>(run, execute_controls::pbConvert),
                     &QProgressBar::valueChanged, [&] {
                         ++attempts;
                         run.close();
                     });
    Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
    // Proves that a close was tried while the run was going on; the page must still be up and all
    // 25 rows of NUMS written.
    ASSERT_GT(attempts, 0);
    EXPECT_EQ(Names{"Convert"}, Visible());
    EXPECT_EQ(25, reader_->Count("NUMS"));
    Click(run, common_controls::btnClose);
    EXPECT_TRUE(Visible().empty());
    // The question handler declines, so closing goes on without saving.
    EXPECT_EQ(1u, questions_.size());  // the unsaved session was offered for saving
}

TEST_F(OneTableWizardTest, ARefusedCheckKeepsTheUserOnThePage) {
    // Next with no table chosen is refused with a message and leaves the Source page up.
    Click(wizard_->SourceWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Source"}, Visible());
    EXPECT_EQ(Names{"choice or input table name"}, messages_);

    ChooseTable("DEPT");
    Click(wizard_->SourceWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Target"}, Visible());
    auto& collection = Control<QComboBox>(wizard_->DestWindow(), dest_controls::cbbDestCollection);
    // The target page proposes the table's own name as the collection.
    EXPECT_EQ("DEPT", collection.currentText());
    collection.setEditText("");
    Click(wizard_->DestWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Target"}, Visible());
    ASSERT_EQ(2u, messages_.size());
    // The summary page was never reached, so its text is still empty.
    EXPECT_TRUE(Control<QPlainTextEdit>(wizard_->SummaryWindow(), wizard_controls::memSummary)
                    .toPlainText()
                    .isEmpty());

    // Back asks nothing and keeps the table chosen.
    Click(wizard_->DestWindow(), wizard_controls::btnBack);
    EXPECT_EQ(Names{"Source"}, Visible());
    EXPECT_EQ(
        "DEPT",
        Control<QComboBox>(wizard_->SourceWindow(), source_controls::cbbSourceTable).currentText());
    // Going back adds no message.
    EXPECT_EQ(2u, messages_.size());
}

TEST_F(OneTableWizardTest, CancelOnAnyPageClosesEveryPageOnceAndEndsTheRun) {
    CloseCounter counter;
    for (TWizardDlg* window : wizard_->Windows()) window->installEventFilter(&counter);
    // The clicks run once Run's event loop has started, from inside it; Cancel is pressed on the
    // Target page.
    QTimer::singleShot(0, [this] {
        ChooseTable("EMP");
        Click(wizard_->SourceWindow(), wizard_controls::btnNext);
        Click(wizard_->DestWindow(), common_controls::btnCancel);
    });
    // Returns only when the wizard has ended.
    wizard_->Run();
    EXPECT_TRUE(Visible().empty());
    // This loop covers only windows that received a close event.
    for (const auto& [window, closes] : counter.Closes)
        EXPECT_EQ(1, closes) << window->objectName().toStdString();
    // operator[] adds a zero for a missing entry, so this also fails if the page where Cancel was
    // pressed never got a close event.
    EXPECT_EQ(1, counter.Closes[&wizard_->DestWindow()]);
}

TEST_F(OneTableWizardTest, ASavedSessionOpensOnTheSummaryPageWithItsPagesLoaded) {
    ToSummary("DEPT");
    const QString summary =
        Control<QPlainTextEdit>(wizard_->SummaryWindow(), wizard_controls::memSummary)
            .toPlainText();
    test::ScratchDir dir;
    const std::string file = (dir / "dept.uld").string();
    // The page values are put into the session first, so the saved file holds what the pages show.
    wizard_->ViewConfiguration().SaveSessionOptions();
    wizard_->Session().SaveToFile(file);
    // The first wizard is gone before the file is reopened, so only the opened wizard's pages
    // exist.
    wizard_.reset();

    T1To1Wizard opened(type_);
    Names shown, table;
    QString openedSummary;
    // OpenSession returns only when the wizard ends, so the checks run from inside its loop and
    // finish with Cancel. The results are compared after it returns.
    QTimer::singleShot(0, [&] {
        shown = VisiblePages(opened);
        openedSummary = Control<QPlainTextEdit>(opened.SummaryWindow(), wizard_controls::memSummary)
                            .toPlainText();
        Click(opened.SummaryWindow(), wizard_controls::btnBack);
        Click(opened.DestWindow(), wizard_controls::btnBack);
        table.push_back(Control<QComboBox>(opened.SourceWindow(), source_controls::cbbSourceTable)
                            .currentText()
                            .toStdString());
        Click(opened.SourceWindow(), common_controls::btnCancel);
    });
    opened.OpenSession(file);
    EXPECT_EQ(Names{"Summary"}, shown);
    EXPECT_EQ(summary, openedSummary);
    EXPECT_EQ(Names{"DEPT"}, table);
}

// Similar tables of one schema into one collection.
class TablesToOneCollectionWizardTest : public WizardTest {
protected:
    void SetUp() override {
        WizardTest::SetUp();
        if (IsSkipped()) return;
        wizard_ = std::make_unique<TNTo1Wizard>(type_);
        wizard_->Start();
    }
    void TearDown() override {
        wizard_.reset();
        WizardTest::TearDown();
    }

    const TConvertTypeOptions type_ = TConvertTypeOptions::FromKind("TableSetToMongoCollection");
    std::unique_ptr<TNTo1Wizard> wizard_;
};

TEST_F(TablesToOneCollectionWizardTest, TheTickedTablesRunIntoTheNamedCollection) {
    const TWizardDlg& sourceSet = wizard_->SourceSetWindow();
    // Unlike the one-table wizard, the first page of this wizard has no Back button at all.
    EXPECT_EQ("Open Source", sourceSet.windowTitle().toStdString());
    EXPECT_EQ(nullptr, sourceSet.BackButton());
    Click(sourceSet, common_controls::btnSelectNone);
    // With nothing ticked, Next is refused with "Please select items.".
    Click(sourceSet, wizard_controls::btnNext);
    EXPECT_EQ(Names{"Open Source"}, VisiblePages(*wizard_));
    EXPECT_EQ(Names{"Please select items."}, messages_);

    auto& tables = Control<QTableWidget>(sourceSet, source_controls::grdTableList);
    // Ticks rows 2 and 3; the two tables hold 35 rows between them.
    SetRowChecked(tables, 2, true);
    SetRowChecked(tables, 3, true);
    Click(sourceSet, wizard_controls::btnNext);
    EXPECT_EQ(Names{"Target"}, VisiblePages(*wizard_));
    Control<QComboBox>(wizard_->DestWindow(), dest_controls::cbbDestCollection)
        .setEditText("numbers");
    Click(wizard_->DestWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Summary"}, VisiblePages(*wizard_));
    Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
    EXPECT_EQ(35, reader_->Count("numbers"))
        << Control<QPlainTextEdit>(wizard_->ConvertWindow(), execute_controls::memOutput)
               .toPlainText()
               .toStdString();
    // The only message is the earlier refusal.
    EXPECT_EQ(1u, messages_.size());
}

// A query into a collection the user names: only the query's rows arrive.
TEST_F(WizardTest, AQueryRunsIntoTheNamedCollection) {
    T1To1Wizard wizard(TConvertTypeOptions::FromKind("QueryToMongoCollection"));
    wizard.Start();
    Control<QPlainTextEdit>(wizard.SourceWindow(), common_controls::edtSql)
        .setPlainText("select ID, NAME from TEN where ID <= 4");
    // Reads the query's fields before going on.
    Click(wizard.SourceWindow(), source_controls::btnGetFields);
    Click(wizard.SourceWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Target"}, VisiblePages(wizard));
    Control<QComboBox>(wizard.DestWindow(), dest_controls::cbbDestCollection).setEditText("small");
    Click(wizard.DestWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Summary"}, VisiblePages(wizard));
    Click(wizard.SummaryWindow(), wizard_controls::btnNext);
    // Only the query's four rows, ID 1 to 4, arrive.
    EXPECT_EQ(4, reader_->Count("small"))
        << Control<QPlainTextEdit>(wizard.ConvertWindow(), execute_controls::memOutput)
               .toPlainText()
               .toStdString();
    EXPECT_TRUE(messages_.empty()) << ::testing::PrintToString(messages_);
}

// Tables into collections: each ticked table goes into a collection of its
// own, which the run creates ("To Be Created" on the item map page).
TEST_F(WizardTest, TablesIntoCollectionsWritesEachTableIntoItsOwnCollection) {
    TNToNWizard wizard(TConvertTypeOptions::FromKind("TableSetToMongoCollectionSet"));
    wizard.Start();
    const TWizardDlg& sourceSet = wizard.SourceSetWindow();
    auto& tables = Control<QTableWidget>(sourceSet, source_controls::grdTableList);
    Click(sourceSet, common_controls::btnSelectNone);
    SetRowChecked(tables, 2, true);
    SetRowChecked(tables, 3, true);
    // The ticked table names; the run names each collection after its table, so the counts below
    // read by these names.
    const Names chosen = CheckedNames(tables);
    ASSERT_EQ(2u, chosen.size());
    Click(sourceSet, wizard_controls::btnNext);
    EXPECT_EQ(Names{"Target"}, VisiblePages(wizard));
    Click(wizard.DestWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Map"}, VisiblePages(wizard));
    Click(wizard.ItemMapWindow(), wizard_controls::btnNext);
    EXPECT_EQ(Names{"Summary"}, VisiblePages(wizard));
    Click(wizard.SummaryWindow(), wizard_controls::btnNext);
    const std::string output =
        Control<QPlainTextEdit>(wizard.ConvertWindow(), execute_controls::memOutput)
            .toPlainText()
            .toStdString();
    EXPECT_GT(reader_->Count(chosen[0]), 0) << output;
    EXPECT_GT(reader_->Count(chosen[1]), 0) << output;
    EXPECT_EQ(35, reader_->Count(chosen[0]) + reader_->Count(chosen[1])) << output;
    // gtest evaluates front() only when the check fails, that is when messages_ is not empty.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The smallest screen the windows are made for.
constexpr int kScreenWidth = 1280, kScreenHeight = 800;

// Every button of the window lies inside it.
void ExpectButtonsInside(const QWidget& window) {
    // Skips hidden buttons. A button's rectangle is mapped into window coordinates and must lie
    // within window.rect(), whose origin is 0,0.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(place)) << button->objectName().toStdString();
    }
}

// The run page keeps the size it was shown with, within a small screen,
// whatever its status line reports: a whole query, a table name.
TEST_F(WizardTest, TheRunPageKeepsItsSizeWhateverItReports) {
    QString columns;
    // Sixty computed columns make the query, and so the status line reporting it, very long.
    for (int i = 0; i < 60; ++i) columns += QString(", ID + %1 as COLUMN_NUMBER_%1").arg(i);
    struct Case {
        const char* kind;
        QString sql;  // empty: the table TEN
    };
    const Case cases[] = {{"QueryToMongoCollection", "select ID, NAME" + columns + " from TEN"},
                          {"TableToMongoCollection", ""}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // "sized1" and "sized2": each case writes into a collection of its own.
        const std::string collection = "sized" + std::to_string(++run);
        T1To1Wizard wizard(TConvertTypeOptions::FromKind(c.kind));
        wizard.Start();
        if (c.sql.isEmpty()) {
            auto& tables =
                Control<QComboBox>(wizard.SourceWindow(), source_controls::cbbSourceTable);
            tables.setCurrentIndex(tables.findText("TEN"));
        } else {
            Control<QPlainTextEdit>(wizard.SourceWindow(), common_controls::edtSql)
                .setPlainText(c.sql);
            Click(wizard.SourceWindow(), source_controls::btnGetFields);
        }
        Click(wizard.SourceWindow(), wizard_controls::btnNext);
        Control<QComboBox>(wizard.DestWindow(), dest_controls::cbbDestCollection)
            .setEditText(QString::fromStdString(collection));
        Click(wizard.DestWindow(), wizard_controls::btnNext);
        TConvertDlg& page = wizard.ConvertWindow();
        // A default QSize is invalid, so only the first move of the bar records the size shown
        // during the run.
        QSize shown;
        QObject::connect(&Control<QProgressBar>(page, execute_controls::pbConvert),
                         &QProgressBar::valueChanged, [&] {
                             if (!shown.isValid()) shown = page.size();
                         });
        Click(wizard.SummaryWindow(), wizard_controls::btnNext);
        ASSERT_TRUE(shown.isValid());
        EXPECT_EQ(shown, page.size());
        // frameGeometry includes the window frame, so the whole window must fit the smallest
        // screen.
        EXPECT_LE(page.frameGeometry().width(), kScreenWidth);
        EXPECT_LE(page.frameGeometry().height(), kScreenHeight);
        ExpectButtonsInside(page);
        // Both the table case and the query case read all 10 rows of TEN.
        EXPECT_EQ(10, reader_->Count(collection));
        Click(page, common_controls::btnClose);
    }
}

// Escape, the close box and "Cancel" ask as "Close" does before a changed
// session is closed, on every page, once.
TEST_F(OneTableWizardTest, EveryWayOfClosingAChangedSessionAsksToSaveIt) {
    struct Case {
        bool afterRun;
        std::function<void(TWizardDlg&)> close;
        const char* how;
    };
    // Cancel is tried only on the summary page.
    const Case cases[] = {
        {true, [](TWizardDlg& page) { QTest::keyClick(&page, Qt::Key_Escape); }, "Escape"},
        {true, [](TWizardDlg& page) { page.close(); }, "close box"},
        {false, [](TWizardDlg& page) { QTest::keyClick(&page, Qt::Key_Escape); }, "Escape"},
        {false, [](TWizardDlg& page) { page.close(); }, "close box"},
        {false, [](TWizardDlg& page) { page.CancelButton()->click(); }, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.afterRun ? " after the run" : " on the summary"));
        // Replaces the wizard built by SetUp, or by the previous case.
        wizard_ = std::make_unique<T1To1Wizard>(type_);
        wizard_->Start();
        ToSummary("TEN");
        if (c.afterRun) Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
        TWizardDlg& page = c.afterRun ? static_cast<TWizardDlg&>(wizard_->ConvertWindow())
                                      : wizard_->SummaryWindow();
        // Only the question asked by this closing is counted.
        questions_.clear();
        c.close(page);
        ASSERT_EQ(1u, questions_.size());
        // rfind with position 0 answers 0 only when the question starts with that text.
        EXPECT_EQ(0u, questions_[0].rfind("Save changed session now?", 0)) << questions_[0];
        EXPECT_TRUE(Visible().empty());
    }
}

// Stop ends the run with one "Stopped"; the application title says so
// while the run stops and is itself again afterwards.
TEST_F(OneTableWizardTest, StopEndsTheRunOnceAndLeavesTheTitlesAsTheyWere) {
    db_.AddNumberedTable("MANY", 3000);
    wizard_ = std::make_unique<T1To1Wizard>(type_);  // its table list has MANY
    wizard_->Start();
    ToSummary("MANY");
    const QString title = QGuiApplication::applicationDisplayName();
    TConvertDlg& run = wizard_->ConvertWindow();
    QString during;
    QObject::connect(&Control<QProgressBar>(run, execute_controls::pbConvert),
                     &QProgressBar::valueChanged, [&] {
                         // Presses Stop once, and only while it is enabled, then reads the title
                         // at once, while the run is stopping.
                         if (!run.StopButton()->isEnabled() || !during.isEmpty()) return;
                         Click(run, execute_controls::btnStop);
                         during = QGuiApplication::applicationDisplayName();
                     });
    Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
    EXPECT_EQ("QuarlenConvert Stop", during);
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
    const QString output = Control<QPlainTextEdit>(run, execute_controls::memOutput).toPlainText();
    // Exactly one line that is just "Stopped".
    EXPECT_EQ(1, output.count(QRegularExpression("^Stopped$", QRegularExpression::MultilineOption)))
        << output.toStdString();
    EXPECT_LT(reader_->Count("MANY"), 3000);
}

// A run that fails before its first row says so above the bar and gives the
// reason in the output, instead of going on to say "Converting...".
TEST_F(OneTableWizardTest, ARunThatFailsSaysSoOnItsPage) {
    ToSummary("DEPT");
    // The table goes after the summary was built, so the failure comes only when the run starts.
    db_.oracle.RunSql("SCOTT", "DROP TABLE DEPT;");
    Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
    const TConvertDlg& run = wizard_->ConvertWindow();
    EXPECT_EQ("Nothing converted, see the output below.",
              Control<QLabel>(run, execute_controls::lblMessage).text().toStdString());
    const std::string output =
        Control<QPlainTextEdit>(run, execute_controls::memOutput).toPlainText().toStdString();
    // The output must carry the library's error code for the failed read.
    EXPECT_NE(std::string::npos, output.find("ORA-00942")) << output;
    EXPECT_TRUE(run.CloseButton()->isEnabled());
}

// The summary page lists the load type and every field under its name in
// the collection, a renamed one as "column -> field".
TEST_F(OneTableWizardTest, TheSummaryListsTheLoadTypeAndTheMappedFields) {
    ChooseTable("EMP");
    Click(wizard_->SourceWindow(), wizard_controls::btnNext);
    auto& grid = Control<QTableWidget>(wizard_->DestWindow(), common_controls::grdFields);
    // EMP's five columns. Row 1 is ENAME, renamed through the combo box in column 2, and unticking
    // row 4 leaves HIREDATE out, as the expected summary below shows.
    ASSERT_EQ(5, grid.rowCount());
    auto* name = qobject_cast<QComboBox*>(grid.cellWidget(1, 2));
    ASSERT_NE(nullptr, name);
    name->setEditText("NAME");
    grid.item(4, 0)->setCheckState(Qt::Unchecked);
    Click(wizard_->DestWindow(), wizard_controls::btnNext);
    const std::string summary =
        Control<QPlainTextEdit>(wizard_->SummaryWindow(), wizard_controls::memSummary)
            .toPlainText()
            .toStdString();
    EXPECT_NE(std::string::npos, summary.find("Load type : Append")) << summary;
    EXPECT_NE(std::string::npos, summary.find("Fields : EMPNO, ENAME -> NAME, JOB, SAL"))
        << summary;
    EXPECT_EQ(std::string::npos, summary.find("HIREDATE")) << summary;
}

TEST_F(WizardTest, AKindWithoutATargetPageFailsToBuild) {
    const TConvertTypeOptions type = TConvertTypeOptions::FromKind("TableToSpreadsheet");
    try {
        // The constructor throws, so the wizard is never built.
        T1To1Wizard wizard(type);
        FAIL() << "built";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Error ItemType/DlgType: Spreadsheet/Dest", e.what());
    }
}

// "Preview" on the summary page shows, read-only, the documents the first
// ten rows would become and writes nothing; the run afterwards writes every row.
TEST_F(OneTableWizardTest, PreviewShowsTheFirstDocumentsAndWritesNothing) {
    ToSummary("NUMS");
    std::string shown;
    bool readOnly = false;
    QTimer poll;
    // The preview is modal, so a timer finds it by object name from inside its loop, reads its
    // text and read-only flag, and closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() != "PreviewDialog" || !window->isVisible()) continue;
            auto& memo = Control<QPlainTextEdit>(*window, wizard_controls::memPreview);
            shown = memo.toPlainText().toStdString();
            readOnly = memo.isReadOnly();
            Click(*window, common_controls::btnClose);
        }
    });
    poll.start(5);
    Click(wizard_->SummaryWindow(), wizard_controls::btnPreview);
    // The click returns only once the preview has been closed.
    poll.stop();
    EXPECT_TRUE(readOnly);
    std::string expected;
    // Ten lines, one compact JSON document each, from {"ID":1,"NAME":"n1"} to ID 10.
    for (int id = 1; id <= 10; ++id)
        expected += "{\"ID\":" + std::to_string(id) + ",\"NAME\":\"n" + std::to_string(id) + "\"}\n";
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(0, reader_->Count("NUMS"));
    EXPECT_EQ(Names{"Summary"}, Visible());
    Click(wizard_->SummaryWindow(), wizard_controls::btnNext);
    // The later run writes all 25 rows of NUMS.
    EXPECT_EQ(25, reader_->Count("NUMS"));
}

}  // namespace
}  // namespace quarlen
