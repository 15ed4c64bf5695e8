// The main window driven as a user would, over the test OCI library and a
// MongoDB test peer: the logon through the combined dialog, both object
// trees with their popup items, the child windows under their tab bar, the
// logoff, and the wizards started from the menu.
#include "ui/main/main_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <set>

#include "../logged_on.h"
#include "../screenshot_windows.h"
#include "../window_helpers.h"
#include "app/application.h"
#include "dest/dest_registration.h"
#include "dest/mongo_logon.h"
#include "dest/mongo_logon_control_names.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_logon.h"
#include "oracle/db_object_factory.h"
#include "oracle/oracle_logon_control_names.h"
#include "platform/folders.h"
#include "platform/text_file.h"
#include "session/logon_control_names.h"
#include "support/crontab_stand_in.h"
#include "support/mongo_collection_peer.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "ui/common_control_names.h"
#include "ui/map_control_names.h"
#include "ui/gui_application.h"
#include "ui/main/db_object_view.h"
#include "ui/main/desktop_hooks.h"
#include "ui/main/info_dlg.h"
#include "ui/main/main_control_names.h"
#include "ui/main/mdi_pager.h"
#include "ui/main/mongo_object_view.h"
#include "ui/main/mongo_query_form.h"
#include "ui/main/pan_db_grid.h"
#include "ui/main/sql_form.h"
#include "ui/main/start_task_dlg.h"
#include "ui/main/table_struct_dlg.h"
#include "ui/main/view_data_form.h"
#include "ui/mongo_logon_form.h"
#include "ui/oracle_logon_form.h"
#include "ui/quarlen_logon_form.h"
#include "ui/ui_messages.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/convert_wizard.h"
#include "ui/wizard/dest/dest_controllers.h"
#include "ui/wizard/maps/embed_dialog.h"
#include "ui/wizard/maps/item_map_page.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/wizard_control_names.h"
#include "ui/wizard/wizard_dlg.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;
using test::Control;
using test::MessageBoxAnswerer;
using test::ModalAnswer;

// The texts of the children of a tree node.
Names ChildTexts(const QTreeWidgetItem* node) {
    // A null node yields an empty list, because the loop condition checks the node before counting
    // its children.
    Names texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts.push_back(node->child(i)->text(0).toStdString());
    return texts;
}

// Takes the list by value and sorts the copy. Used where the tree's order is not part of what is
// checked.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The icon index stored under kImageRole in column 0. The tests expect 0 for a root, 1 and 2 for
// the folders, 3 and 4 for a table and a view.
int Image(const QTreeWidgetItem* node) { return node->data(0, TObjectBrowser::kImageRole).toInt(); }

// Returns the first child whose text matches exactly, blanks and case included, or nullptr when
// there is none. The node itself must not be null.
QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text) return node->child(i);
    return nullptr;
}

// The program's application object logged on to the test library's SCOTT
// and to a fresh database on the peer; the start dialog is switched off
// unless a test asks for it.
class MainFormTest : public ::testing::Test {
protected:
    // A test is skipped when the shared peer is unavailable. Each test gets a fresh database name
    // on the peer, so collections from other tests never show in its trees.
    void SetUp() override {
        peer_ = &test::SharedMongoPeer(test::WriterPeerKinds().front());
        if (!peer_->Available()) GTEST_SKIP() << peer_->Missing();
        database_ = test::FreshCollectionName("main");
        app_ = std::make_unique<test::PeerApplication>(*peer_, database_);
        mongo_ = std::make_unique<test::PeerDatabase>(*peer_, database_);
        // The fake Oracle logs on through the application's own connection, so the source side is
        // connected before any window opens.
        db_.oracle.Logon(App().DBObjectFactory()->GetConnection());
        RegisterDestClasses();
        RegisterWizardClasses();
        // The start dialog is switched off and its once-per-run flag reset, so no test meets it
        // unless the test turns it on.
        SetShowLaunch(false);
        TMainForm::ResetStartDialogShownForTests();
        // Messages go to messages_ instead of boxes, which lets tests compare the exact texts
        // without answering a window.
        TGUIApplication::SetShowMessages(false);
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    }
    // The form goes first, since it was built on App(). The message handler is cleared before
    // messages_ is destroyed, and the peer database is released before the application object.
    void TearDown() override {
        form_.reset();
        SetUIMessageHandler({});
        TGUIApplication::SetShowMessages(true);
        mongo_.reset();
        app_.reset();
    }

    TRARiRezez& App() const { return app_->App(); }
    // The main window shown, past its first show.
    TMainForm& ShownForm() {
        form_ = std::make_unique<TMainForm>(App());
        form_->show();
        QApplication::processEvents();
        return *form_;
    }
    // These accessors need form_ to be set, so they are used only after ShownForm.
    QTreeWidget& SourceTree() const {
        return *Control<QTreeWidget>(*form_, main_controls::tvSource);
    }
    QTreeWidget& TargetTree() const {
        return *Control<QTreeWidget>(*form_, main_controls::tvTarget);
    }
    // Finds the object under the named folder of the source root. It yields nullptr when no object
    // has that name.
    QTreeWidgetItem* SourceNode(const QString& folder, const QString& name) const {
        return Child(Child(SourceTree().topLevelItem(0), folder), name);
    }
    // The target tree has a single folder, "Collections", under the database root.
    QTreeWidgetItem* Collections() const { return TargetTree().topLevelItem(0)->child(0); }

    test::ScopedConfigHome home_;
    test::OracleSourceFixture db_;
    test::MongoPeer* peer_ = nullptr;
    std::string database_;
    std::unique_ptr<test::PeerApplication> app_;
    std::unique_ptr<test::PeerDatabase> mongo_;
    std::unique_ptr<TMainForm> form_;
    Names messages_;
};

// Both logons are closed, so the first show opens the combined dialog. The answerer fills both
// sides, connects each one and presses Ok. The document is inserted first, so "people" is listed
// in the target tree.
TEST_F(MainFormTest, LogonThroughTheCombinedDialogFillsBothTrees) {
    App().DBObjectFactory()->GetLogon().Disconnect();
    App().MongoObjectFactory()->GetLogon().Disconnect();
    int logons = 0;
    ModalAnswer<TRARiRezezLogonForm> logon([&](TRARiRezezLogonForm& dialog) {
        ++logons;
        QWidget& source = dialog.SourceForm();
        Control<QLineEdit>(source, oracle_logon_controls::edtUsername)->setText("scott");
        Control<QLineEdit>(source, oracle_logon_controls::edtPassword)->setText("tiger");
        Control<QComboBox>(source, oracle_logon_controls::cbbAliases)->setEditText("FAKEDB");
        Control<QPushButton>(source, logon_controls::btnConnect)->click();
        QWidget& dest = dialog.DestForm();
        Control<QLineEdit>(dest, mongo_logon_controls::edServer)
            ->setText(QString::fromStdString(peer_->Host()));
        Control<QLineEdit>(dest, logon_controls::edtPort)->setText(QString::number(peer_->Port()));
        Control<QComboBox>(dest, mongo_logon_controls::cbbDatabase)
            ->setEditText(QString::fromStdString(database_));
        Control<QPushButton>(dest, logon_controls::btnConnect)->click();
        Control<QPushButton>(dialog, logon_controls::Ok)->click();
    });
    mongo_->Insert("people", "{name: \"Ann\"}");
    TMainForm form(App());
    EXPECT_EQ(form.windowTitle(), "Quarlen");
    // Before the first show the window is not logged on, so every logged-on action starts
    // disabled.
    for (QAction* action : form.LoggedOnActions()) EXPECT_FALSE(action->isEnabled());
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(logons, 1);
    ASSERT_TRUE(form.LoggedOn());
    // The title names the source after "Quarlen -- Source Oracle: " and the target after two
    // blanks and "Target Mongo: ".
    EXPECT_TRUE(form.windowTitle().startsWith("Quarlen -- Source Oracle: "))
        << form.windowTitle().toStdString();
    EXPECT_TRUE(form.windowTitle().contains("  Target Mongo: "))
        << form.windowTitle().toStdString();
    EXPECT_EQ(form.LeftPanel().tabText(0), "Oracle (Source)");
    EXPECT_EQ(form.LeftPanel().tabText(1), "Mongo (Target)");
    for (QAction* action : form.LoggedOnActions())
        EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_FALSE(form.Action(main_controls::actLogon).isEnabled());
    EXPECT_TRUE(Control<QToolButton>(form, main_controls::btnImport)->isEnabled());

    auto* sourceRoot = Control<QTreeWidget>(form, main_controls::tvSource)->topLevelItem(0);
    ASSERT_NE(sourceRoot, nullptr);
    EXPECT_TRUE(sourceRoot->isExpanded());
    EXPECT_EQ(ChildTexts(sourceRoot), (Names{"Tables", "Views"}));
    EXPECT_EQ(Sorted(ChildTexts(sourceRoot->child(0))), (Names{"DEPT", "EMP", "NUMS", "TEN"}));
    EXPECT_EQ(ChildTexts(sourceRoot->child(1)), Names{"EMP_NAMES"});
    // The root, the two folders, the first table and the first view get icon indexes 0 to 4, in
    // that order.
    EXPECT_EQ((std::vector<int>{Image(sourceRoot), Image(sourceRoot->child(0)),
                                Image(sourceRoot->child(1)), Image(sourceRoot->child(0)->child(0)),
                                Image(sourceRoot->child(1)->child(0))}),
              (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Control<QComboBox>(form, main_controls::cbbSchema)->currentText(), "SCOTT");
    EXPECT_TRUE(Control<QComboBox>(form, main_controls::cbbSchema)->isEnabled());

    auto* targetRoot = Control<QTreeWidget>(form, main_controls::tvTarget)->topLevelItem(0);
    ASSERT_NE(targetRoot, nullptr);
    EXPECT_EQ(targetRoot->text(0).toStdString(), database_);
    EXPECT_EQ(ChildTexts(targetRoot), Names{"Collections"});
    EXPECT_EQ(ChildTexts(targetRoot->child(0)), Names{"people"});
    // The target database, its folder and a collection get indexes 0, 1 and 3. Index 2, used by
    // the source's view folder, has no counterpart here.
    EXPECT_EQ((std::vector<int>{Image(targetRoot), Image(targetRoot->child(0)),
                                Image(targetRoot->child(0)->child(0))}),
              (std::vector<int>{0, 1, 3}));
}

// Closing only the MongoDB side is enough to make the first show open the dialog. Cancel then
// leaves the logon action enabled, the wizards disabled and the source tree empty.
TEST_F(MainFormTest, CancelledLogonLeavesTheWindowNotLoggedOn) {
    App().MongoObjectFactory()->GetLogon().Disconnect();
    ModalAnswer<TRARiRezezLogonForm> logon([](TRARiRezezLogonForm& dialog) {
        Control<QPushButton>(dialog, logon_controls::Cancel)->click();
    });
    TMainForm& form = ShownForm();
    EXPECT_TRUE(logon.Answered);
    EXPECT_FALSE(form.LoggedOn());
    EXPECT_EQ(form.windowTitle(), "Quarlen");
    EXPECT_TRUE(form.Action(main_controls::actLogon).isEnabled());
    EXPECT_FALSE(form.Action(main_controls::actTableToCollection).isEnabled());
    EXPECT_FALSE(Control<QToolButton>(form, main_controls::btnImport)->isEnabled());
    EXPECT_EQ(SourceTree().topLevelItemCount(), 0);
}

TEST_F(MainFormTest, SchemaChangeShowsTheSchemasObjectsUnderItsName) {
    // Creates a table and a view in HR, so the tree can be checked against that schema's objects
    // after the switch.
    db_.oracle.RunSql(
        "HR", "CREATE TABLE JOBS (ID NUMBER(4)); CREATE VIEW JOB_IDS AS SELECT ID FROM JOBS;");
    ShownForm();
    auto* schemas = Control<QComboBox>(*form_, main_controls::cbbSchema);
    ASSERT_GE(schemas->findText("HR"), 0);
    schemas->setCurrentIndex(schemas->findText("HR"));
    // setCurrentIndex does not emit textActivated; that signal comes only from user interaction.
    // It is emitted here as the user's choice would, which is what makes the window reload the
    // tree.
    emit schemas->textActivated("HR");
    QTreeWidgetItem* root = SourceTree().topLevelItem(0);
    EXPECT_EQ(root->text(0), "HR");
    EXPECT_EQ(ChildTexts(root->child(0)), Names{"JOBS"});
    EXPECT_EQ(ChildTexts(root->child(1)), Names{"JOB_IDS"});
    // The switch must reach the dictionary's current schema and the source view, not only the
    // tree's root text.
    EXPECT_EQ(App().DBObjectFactory()->GetDictionary().CurrentSchema, "HR");
    EXPECT_EQ(form_->SourceView().GetSchema(), "HR");
}

TEST_F(MainFormTest, OnlyASelectedTableEnablesDropTableAndViewTableStruct) {
    ShownForm();
    TDBObjectView& view = form_->SourceView();
    struct Case {
        QTreeWidgetItem* node;
        bool tableItems;
        std::string table;
        std::string object;
    };
    QTreeWidgetItem* root = SourceTree().topLevelItem(0);
    // The cases are the root, the Tables folder, a table, a view and the Views folder. Only the
    // table enables the table items. The view counts as the selected object but not as a selected
    // table.
    const Case cases[] = {
        {root, false, "", ""},
        {root->child(0), false, "", ""},
        {SourceNode("Tables", "EMP"), true, "EMP", "EMP"},
        {SourceNode("Views", "EMP_NAMES"), false, "", "EMP_NAMES"},
        {root->child(1), false, "", ""},
    };
    for (const Case& c : cases) {
        SourceTree().setCurrentItem(c.node);
        const std::string node = c.node->text(0).toStdString();
        EXPECT_EQ(view.MenuItem("Drop Table")->isEnabled(), c.tableItems) << node;
        EXPECT_EQ(view.MenuItem("View Table Struct")->isEnabled(), c.tableItems) << node;
        EXPECT_EQ(view.MenuItem("Embed related tables")->isEnabled(), c.tableItems) << node;
        EXPECT_EQ(view.GetSelectedTable(), c.table) << node;
        EXPECT_EQ(view.GetSelectedObject(), c.object) << node;
    }
    EXPECT_EQ(view.MenuItem("Refresh")->toolTip(), "Refresh Object Tree");
    // The browser's items stand in front of the wizard entries of the popup.
    const QList<QAction*> items = view.Popup().actions();
    ASSERT_GE(items.size(), 9);
    EXPECT_EQ(items[0]->text(), "Refresh");
    EXPECT_EQ(items[3]->text(), "View Table Data");
    EXPECT_EQ(items[4]->text(), "Embed related tables");
    EXPECT_EQ(items[5]->text(), "TableToCollection");
}

TEST_F(MainFormTest, DropTableOnlyAfterConfirming) {
    // Creates a two-row table with nothing else depending on it.
    db_.AddNumberedTable("DROP_ME", 2);
    ShownForm();
    struct Case {
        QMessageBox::StandardButton answer;
        bool dropped;
    };
    // Cancel comes first, so the table still exists when the Ok case drops it. Both cases ask the
    // same question with the owner and table name.
    for (const Case& c : {Case{QMessageBox::Cancel, false}, Case{QMessageBox::Ok, true}}) {
        SourceTree().setCurrentItem(SourceNode("Tables", "DROP_ME"));
        MessageBoxAnswerer boxes(c.answer);
        form_->SourceView().MenuItem("Drop Table")->trigger();
        EXPECT_EQ(boxes.Texts, Names{"Drop table SCOTT.DROP_ME?"});
        const Names tables = App().DBObjectFactory()->GetDictionary().GetTables("SCOTT");
        EXPECT_EQ(std::count(tables.begin(), tables.end(), "DROP_ME") == 0, c.dropped);
        EXPECT_EQ(SourceNode("Tables", "DROP_ME") == nullptr, c.dropped);
    }
    // With the root selected, the item is forced on to reach the drop handler itself. The handler
    // then reports through the message handler that no table is selected.
    SourceTree().setCurrentItem(SourceTree().topLevelItem(0));
    form_->SourceView().MenuItem("Drop Table")->setEnabled(true);
    form_->SourceView().MenuItem("Drop Table")->trigger();
    EXPECT_EQ(messages_, Names{"Please select a table."});
}

// Oracle keeps a quoted name as written: " EMP" (a leading blank) and
// "Emp" are tables of their own beside EMP. The drop reaches exactly the
// selected one.
TEST_F(MainFormTest, DropTableTakesTheCatalogueNamesExactly) {
    // Three tables whose names differ only in quoting, case and blanks. Only an exact name reaches
    // the right one.
    db_.oracle.RunSql("SCOTT",
                      "CREATE TABLE TWIN (ID NUMBER); CREATE TABLE \" TWIN\" (ID NUMBER);"
                      "CREATE TABLE \"Twin \" (ID NUMBER);");
    ShownForm();
    TDBDictionary& dictionary = App().DBObjectFactory()->GetDictionary();
    auto twins = [&] {
        Names found;
        for (const std::string& table : dictionary.GetTables("SCOTT"))
            if (table.find("TWIN") != std::string::npos || table.find("Twin") != std::string::npos)
                found.push_back(table);
        std::sort(found.begin(), found.end());
        return found;
    };
    // Sorted by character code: the leading blank (0x20) puts " TWIN" first, and "TWIN" comes
    // before "Twin " because uppercase letters sort before lowercase ones.
    ASSERT_EQ(twins(), (Names{" TWIN", "TWIN", "Twin "}));
    // Both quoted tables are dropped with Ok. The plain TWIN must survive, and no message may
    // appear.
    for (const char* table : {" TWIN", "Twin "}) {
        SCOPED_TRACE(table);
        QTreeWidgetItem* node = SourceNode("Tables", table);
        ASSERT_NE(node, nullptr);
        SourceTree().setCurrentItem(node);
        MessageBoxAnswerer boxes(QMessageBox::Ok);
        form_->SourceView().MenuItem("Drop Table")->trigger();
        EXPECT_EQ(boxes.Texts, Names{"Drop table SCOTT." + std::string(table) + "?"});
    }
    EXPECT_EQ(twins(), Names{"TWIN"});
    EXPECT_NE(SourceNode("Tables", "TWIN"), nullptr);
    EXPECT_TRUE(messages_.empty()) << ::testing::PrintToString(messages_);
}

TEST_F(MainFormTest, DropCollectionOnlyAfterConfirming) {
    // Two collections, so dropping one leaves a non-empty folder to compare.
    mongo_->Insert("old_rows", "{a: 1}");
    mongo_->Insert("kept", "{a: 2}");
    ShownForm();
    struct Case {
        QMessageBox::StandardButton answer;
        Names collections;
    };
    // Cancel keeps both collections and Ok leaves only "kept". The document count of "old_rows"
    // goes from 1 to 0 once it is dropped.
    for (const Case& c :
         {Case{QMessageBox::Cancel, {"kept", "old_rows"}}, Case{QMessageBox::Ok, {"kept"}}}) {
        TargetTree().setCurrentItem(Child(Collections(), "old_rows"));
        EXPECT_TRUE(form_->TargetView().MenuItem("Drop Collection")->isEnabled());
        MessageBoxAnswerer boxes(c.answer);
        form_->TargetView().MenuItem("Drop Collection")->trigger();
        EXPECT_EQ(boxes.Texts, Names{"Drop collection old_rows?"});
        EXPECT_EQ(Sorted(ChildTexts(Collections())), c.collections);
        EXPECT_EQ(mongo_->Count("old_rows"), c.collections.size() == 2 ? 1 : 0);
    }
    // With the Collections folder selected, no collection is chosen, so both collection items are
    // disabled.
    TargetTree().setCurrentItem(Collections());
    EXPECT_FALSE(form_->TargetView().MenuItem("Drop Collection")->isEnabled());
    EXPECT_FALSE(form_->TargetView().MenuItem("View Collection")->isEnabled());
}

TEST_F(MainFormTest, ViewTableStructShowsTheColumnsReadOnly) {
    ShownForm();
    SourceTree().setCurrentItem(SourceNode("Tables", "EMP"));
    Names fields;
    bool editable = true;
    ModalAnswer<QDialog> structure([&](QDialog& dialog) {
        auto* grid = Control<QTableWidget>(dialog, common_controls::grdFields);
        // Joins each row's name, type and fourth column, then trims. A row whose fourth column is
        // empty loses the trailing blank, as in "ENAME varchar2(10)". The key column's row ends in
        // "Yes".
        for (int row = 0; row < grid->rowCount(); ++row)
            fields.push_back((grid->item(row, 0)->text() + " " + grid->item(row, 1)->text() + " " +
                              grid->item(row, 3)->text())
                                 .trimmed()
                                 .toStdString());
        // The grid must allow no editing at all.
        editable = grid->editTriggers() != QAbstractItemView::NoEditTriggers;
        // Rejecting closes the modal dialog, so the menu trigger returns.
        dialog.reject();
    });
    form_->SourceView().MenuItem("View Table Struct")->trigger();
    ASSERT_TRUE(structure.Answered);
    ASSERT_EQ(fields.size(), 5u);
    EXPECT_EQ(fields[0], "EMPNO number(4,0) Yes") << "the primary key";
    EXPECT_EQ(fields[1], "ENAME varchar2(10)");
    EXPECT_FALSE(editable);
}

TEST_F(MainFormTest, LogoffClosesTheWindowsAndClearsTheTrees) {
    ShownForm();
    // Two plain child windows, so the logoff has pages and a visible tab bar to clear.
    for (const char* caption : {"one", "two"})
        form_->Pager().OpenChild([] { return new QWidget; }, caption);
    ASSERT_EQ(form_->Pager().PageCount(), 2);
    form_->Action(main_controls::actLogoff).trigger();
    // Lets the closing of the child windows finish before the pager and the MDI area are checked.
    QApplication::processEvents();
    EXPECT_FALSE(App().DBObjectFactory()->GetLogon().IsConnected());
    EXPECT_FALSE(App().MongoObjectFactory()->GetLogon().IsConnected());
    EXPECT_EQ(form_->windowTitle(), "Quarlen -- Not Logged On");
    EXPECT_EQ(form_->Pager().PageCount(), 0);
    EXPECT_TRUE(Control<QMdiArea>(*form_, main_controls::mdiArea)->subWindowList().isEmpty());
    EXPECT_FALSE(Control<QTabBar>(*form_, main_controls::tcPages)->isVisible());
    EXPECT_EQ(SourceTree().topLevelItemCount(), 0);
    EXPECT_EQ(TargetTree().topLevelItemCount(), 0);
    EXPECT_EQ(Control<QComboBox>(*form_, main_controls::cbbSchema)->count(), 0);
    EXPECT_FALSE(form_->Action(main_controls::actQueryToCollection).isEnabled());
    EXPECT_FALSE(form_->Action(main_controls::actLogoff).isEnabled());
    EXPECT_TRUE(form_->Action(main_controls::actLogon).isEnabled());
    EXPECT_FALSE(form_->SourceView().MenuItem("Refresh")->isEnabled());
}

// --- Child windows and their tabs ---------------------------------------------------

class PagerTest : public MainFormTest {
protected:
    // Opens children "a", "b", "c"... in order.
    void Open(const Names& captions) {
        // Each caption opens one plain child window. The newest becomes the current tab.
        for (const std::string& caption : captions)
            form_->Pager().OpenChild([] { return new QWidget; }, QString::fromStdString(caption));
    }
    // Empty when the MDI area has no active child window.
    std::string ActiveCaption() const {
        QMdiSubWindow* active =
            Control<QMdiArea>(*form_, main_controls::mdiArea)->activeSubWindow();
        return active ? active->widget()->windowTitle().toStdString() : "";
    }
    Names Tabs() const {
        auto* tabs = Control<QTabBar>(*form_, main_controls::tcPages);
        Names names;
        for (int i = 0; i < tabs->count(); ++i) names.push_back(tabs->tabText(i).toStdString());
        return names;
    }
    std::string CurrentTab() const {
        auto* tabs = Control<QTabBar>(*form_, main_controls::tcPages);
        return tabs->tabText(tabs->currentIndex()).toStdString();
    }
    // Closes every child window with that caption. processEvents lets the pager handle the closes
    // before the tabs are read.
    void CloseChild(const std::string& caption) {
        for (QMdiSubWindow* window :
             Control<QMdiArea>(*form_, main_controls::mdiArea)->subWindowList())
            if (window->widget()->windowTitle().toStdString() == caption) window->close();
        QApplication::processEvents();
    }
};

TEST_F(PagerTest, ClosingATabShowsTheOneBeforeItOrAfterTheFirstTheLast) {
    ShownForm();
    auto* tabs = Control<QTabBar>(*form_, main_controls::tcPages);
    EXPECT_FALSE(tabs->isVisible());
    struct Case {
        Names open;
        std::string close;
        Names left;
        std::string active;
    };
    // Each case opens a, b, c and d, brings b to the front, then closes one window. Closing c at
    // index 2 makes b, the tab before it, current. Closing d makes c current. Closing a, which has
    // no tab before it, makes d, the last tab, current.
    const Case cases[] = {
        {{"a", "b", "c", "d"}, "a", {"b", "c", "d"}, "d"},
        {{"a", "b", "c", "d"}, "c", {"a", "b", "d"}, "b"},
        {{"a", "b", "c", "d"}, "d", {"a", "b", "c"}, "c"},
    };
    for (const Case& c : cases) {
        Open(c.open);
        EXPECT_TRUE(tabs->isVisible());
        EXPECT_EQ(CurrentTab(), c.open.back());
        form_->Pager().ShowPage(1);
        EXPECT_EQ(ActiveCaption(), c.open[1]);
        CloseChild(c.close);
        EXPECT_EQ(Tabs(), c.left) << "closing " << c.close;
        EXPECT_EQ(CurrentTab(), c.active) << "closing " << c.close;
        EXPECT_EQ(ActiveCaption(), c.active) << "closing " << c.close;
        // Clears all pages so the next case starts with no tabs.
        form_->Pager().CloseAllPages();
        QApplication::processEvents();
        EXPECT_EQ(form_->Pager().PageCount(), 0);
    }
    // Closing the only tab hides the tab bar again.
    Open({"only"});
    CloseChild("only");
    EXPECT_FALSE(tabs->isVisible());
}

TEST_F(PagerTest, ChoosingATabBringsItsWindowToTheFront) {
    ShownForm();
    Open({"a", "b", "c"});
    Control<QTabBar>(*form_, main_controls::tcPages)->setCurrentIndex(0);
    EXPECT_EQ(ActiveCaption(), "a");
    // The popup at the centre of tab 1 brings "b" to the front and remembers it. CloseRemembered
    // then closes "b", which leaves "a", the tab before it, in front.
    form_->Pager().TabContextPopup(
        Control<QTabBar>(*form_, main_controls::tcPages)->tabRect(1).center());
    EXPECT_EQ(ActiveCaption(), "b");
    form_->Pager().CloseRemembered();
    QApplication::processEvents();
    EXPECT_EQ(Tabs(), (Names{"a", "c"}));
    EXPECT_EQ(ActiveCaption(), "a");
}

TEST_F(PagerTest, RenameTakesANameThatIsNotAllBlanks) {
    ShownForm();
    Open({"first", "second"});
    auto* tabs = Control<QTabBar>(*form_, main_controls::tcPages);
    struct Case {
        QString typed;
        bool ok;
        std::string caption;
    };
    // With OK, a name of blanks only or an empty name keeps "first". Cancel keeps the old name
    // whatever was typed. An accepted name is taken with its blanks, untrimmed.
    const Case cases[] = {
        {"   ", true, "first"},
        {"", true, "first"},
        {"Renamed ", false, "first"},
        {" Renamed ", true, " Renamed "},
    };
    for (const Case& c : cases) {
        form_->Pager().TabContextPopup(tabs->tabRect(0).center());
        std::string shownName, prefilled;
        ModalAnswer<TTabRenameDlg> rename([&](TTabRenameDlg& dialog) {
            shownName =
                Control<QLabel>(dialog, main_controls::lblCurrentName)->text().toStdString();
            prefilled = dialog.NewNameEdit().text().toStdString();
            dialog.NewNameEdit().setText(c.typed);
            Control<QPushButton>(dialog, c.ok ? common_controls::btnOK : common_controls::btnCancel)
                ->click();
        });
        const std::string before = tabs->tabText(0).toStdString();
        // Acts on the tab remembered by the popup above. The dialog shows the current name in its
        // label and prefills it into the edit.
        form_->Pager().RenameRemembered();
        EXPECT_EQ(shownName, before);
        EXPECT_EQ(prefilled, before);
        EXPECT_EQ(tabs->tabText(0).toStdString(), c.caption) << c.typed.toStdString();
        // A rename changes both the tab and the title of the page's window.
        EXPECT_EQ(form_->Pager().Page(0)->windowTitle().toStdString(), c.caption);
    }
    EXPECT_EQ(form_->Pager().RenameDialog().windowTitle(), "Rename Tab Name");
}

// The Window menu's entries act on the child windows.
TEST_F(PagerTest, WindowMenuArrangesAndClosesTheChildren) {
    ShownForm();
    auto* area = Control<QMdiArea>(*form_, main_controls::mdiArea);
    QMenu* menu = Control<QMenu>(*form_, main_controls::mnuWindow);
    // Finds an entry by its exact caption, ampersand included, and throws when the menu has none.
    auto entry = [menu](const QString& caption) {
        for (QAction* action : menu->actions())
            if (action->text() == caption) return action;
        throw std::runtime_error("no entry " + caption.toStdString());
    };
    Open({"a", "b"});
    // Creation order fixes children[0] as "a" and children[1] as "b", whatever window is active.
    QList<QMdiSubWindow*> children = area->subWindowList(QMdiArea::CreationOrder);
    entry("Tile &Horizontally")->trigger();
    EXPECT_EQ(children[0]->width(), area->viewport()->width());
    EXPECT_EQ(children[1]->width(), area->viewport()->width());
    EXPECT_LT(children[0]->y(), children[1]->y()) << "one above the other";
    entry("&Tile Vertically")->trigger();
    EXPECT_EQ(children[0]->height(), area->viewport()->height());
    EXPECT_LT(children[0]->x(), children[1]->x()) << "side by side";
    entry("&Minimize All")->trigger();
    EXPECT_TRUE(children[0]->isMinimized() && children[1]->isMinimized());
    // Brings "a" to the front, so Close closes "a" and leaves "b".
    form_->Pager().ShowPage(0);
    entry("C&lose")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Tabs(), Names{"b"});
    EXPECT_EQ(menu->actions().size(), 6);
}

TEST_F(PagerTest, AWindowThatCannotBeCreatedIsReportedWithoutATab) {
    ShownForm();
    MessageBoxAnswerer boxes;
    // The creator throws, so OpenChild returns nullptr, shows the creation error in a message box
    // and adds no page.
    QWidget* child = form_->Pager().OpenChild(
        []() -> QWidget* { throw std::runtime_error("no memory"); }, "broken");
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(boxes.Texts, Names{TMDIPager::FormCreateErrorText().toStdString()});
    EXPECT_EQ(form_->Pager().PageCount(), 0);
}

// --- Wizards and sessions from the menu ------------------------------------------

TEST_F(MainFormTest, EachWizardStartsFromItsAction) {
    ShownForm();
    struct Case {
        const char* action;
        std::string firstPage;
    };
    // The one-to-one wizards open on "Source" and the set wizards on "Open Source". Each is
    // cancelled on its first page.
    const Case cases[] = {{main_controls::actTableToCollection, "Source"},
                          {main_controls::actQueryToCollection, "Source"},
                          {main_controls::actTablesToCollections, "Open Source"},
                          {main_controls::actTablesToCollection, "Open Source"}};
    for (const Case& c : cases) {
        std::string shown;
        ModalAnswer<TWizardDlg> wizard([&](TWizardDlg& page) {
            shown = page.windowTitle().toStdString();
            Control<QPushButton>(page, common_controls::btnCancel)->click();
        });
        form_->Action(c.action).trigger();
        EXPECT_EQ(shown, c.firstPage) << c.action;
    }
}

TEST_F(MainFormTest, OpenSessionAsksForAFileOfItsKindAndACancelDoesNothing) {
    ShownForm();
    // Each session kind's open action asks for a file in the program's documents folder. The file
    // dialog's filter and default suffix come from the kind, and the filter ends in
    // "(*.<extension>)".
    for (const TMainForm::TSessionKind& kind : TMainForm::SessionKinds()) {
        QStringList filters;
        QString suffix, folder;
        ModalAnswer<QFileDialog> files([&](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            suffix = dialog.defaultSuffix();
            folder = dialog.directory().absolutePath();
            dialog.reject();
        });
        form_->Action(kind.Action).trigger();
        ASSERT_TRUE(files.Answered) << kind.Action;
        // Where a session saved under a bare name goes.
        EXPECT_EQ(folder.toStdString(), DocumentsQuarlenFolder().string());
        EXPECT_EQ(filters, QStringList{kind.Filter});
        EXPECT_EQ(suffix.toStdString(), kind.Extension);
        EXPECT_TRUE(QString(kind.Filter).endsWith(QString("(*.") + kind.Extension + ")"));
    }
    // Rejecting the file dialog opens no wizard.
    EXPECT_EQ(test::VisibleWindow<TWizardDlg>(), nullptr);
}

// A session saved by the table wizard reopens from the File menu on its summary page.
TEST_F(MainFormTest, OpenSessionRunsTheWizardOnTheChosenFile) {
    test::ScratchDir dir;
    const std::string file = (dir.Path() / "dept.uld").string();
    {
        const TConvertTypeOptions type = TConvertTypeOptions::FromKind("TableToMongoCollection");
        // Builds a session file on DEPT by passing the source and destination pages with Next,
        // then saving. The main window later reopens that file.
        T1To1Wizard wizard(type);
        wizard.Start();
        auto* tables = Control<QComboBox>(wizard.SourceWindow(), source_controls::cbbSourceTable);
        tables->setCurrentIndex(tables->findText("DEPT"));
        Control<QPushButton>(wizard.SourceWindow(), wizard_controls::btnNext)->click();
        Control<QPushButton>(wizard.DestWindow(), wizard_controls::btnNext)->click();
        wizard.ViewConfiguration().SaveSessionOptions();
        wizard.Session().SaveToFile(file);
    }
    ShownForm();
    ModalAnswer<QFileDialog> files([&](QFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(dialog).accept();
    });
    std::string shown;
    ModalAnswer<TWizardDlg> wizard([&](TWizardDlg& page) {
        shown = page.windowTitle().toStdString();
        Control<QPushButton>(page, common_controls::btnCancel)->click();
    });
    form_->Action(main_controls::actTableToCollectionSession).trigger();
    EXPECT_EQ(files.Answered, 1);
    EXPECT_EQ(shown, "Summary");
}

// The File menu's and the toolbar's open-session entries list the recent
// session files of every kind; one of them reopens its session.
TEST_F(MainFormTest, RecentSessionsAreListedAndReopened) {
    test::ScratchDir dir;
    const std::string file = (dir.Path() / "emp.uld").string();
    {
        T1To1Wizard wizard(TConvertTypeOptions::FromKind("TableToMongoCollection"));
        wizard.Start();
        auto& tables = *Control<QComboBox>(wizard.SourceWindow(), source_controls::cbbSourceTable);
        tables.setCurrentIndex(tables.findText("EMP"));
        Control<QPushButton>(wizard.SourceWindow(), wizard_controls::btnNext)->click();
        Control<QPushButton>(wizard.DestWindow(), wizard_controls::btnNext)->click();
        wizard.ViewConfiguration().SaveSessionOptions();
        wizard.Session().SaveToFile(file);
    }
    ShownForm();
    test::UserAnswers answers;
    answers.Answer = false;
    auto* toolbarMenu = Control<QToolButton>(*form_, main_controls::btnOpenSession)->menu();
    // Both the File menu and the toolbar button's menu are checked. aboutToShow is emitted so each
    // fills its recent entries, which are captioned with the file's path.
    for (QMenu* menu : {Control<QMenu>(*form_, main_controls::mnuOpenSession), toolbarMenu}) {
        emit menu->aboutToShow();
        QAction* recent = nullptr;
        for (QAction* action : menu->actions())
            if (action->text().toStdString() == file) recent = action;
        ASSERT_NE(recent, nullptr) << menu->objectName().toStdString();
        EXPECT_TRUE(recent->isEnabled());
        std::string shown;
        ModalAnswer<TWizardDlg> wizard([&](TWizardDlg& page) {
            shown = page.windowTitle().toStdString();
            Control<QPushButton>(page, common_controls::btnCancel)->click();
        });
        recent->trigger();
        EXPECT_EQ(shown, "Summary");
    }
}

// A wizard started from a table's popup starts on that table; afterwards the
// target tree shows the collections the wizard made.
TEST_F(MainFormTest, AWizardFromATablesPopupStartsOnThatTable) {
    ShownForm();
    struct Case {
        const char* action;
        const char* collection;  // made while the wizard is open
    };
    // Each wizard starts with EMP selected in the source tree. It inserts a collection while open,
    // so the target tree must show that collection once the wizard is cancelled.
    const Case cases[] = {{main_controls::actTableToCollectionOnTable, "made_by_one"},
                          {main_controls::actTablesToCollectionsOnTable, "made_by_set"}};
    test::UserAnswers answers;  // the chosen table makes a session worth asking about
    answers.Answer = false;
    for (const Case& c : cases) {
        SourceTree().setCurrentItem(SourceNode("Tables", "EMP"));
        std::string table;
        Names ticked;
        ModalAnswer<TWizardDlg> wizard([&](TWizardDlg& page) {
            if (auto* tables = page.findChild<QComboBox*>(source_controls::cbbSourceTable))
                table = tables->currentText().toStdString();
            if (auto* list = page.findChild<QTableWidget*>(source_controls::grdTableList))
                ticked = CheckedNames(*list);
            mongo_->Insert(c.collection, "{a: 1}");
            Control<QPushButton>(page, common_controls::btnCancel)->click();
        });
        QAction* entry = form_->SourceView().Popup().findChild<QAction*>(c.action);
        ASSERT_NE(entry, nullptr) << c.action;
        entry->trigger();
        // The one-to-one wizard shows the table in its combo, the set wizard as the only ticked
        // row, so either one satisfies the check.
        EXPECT_TRUE(table == "EMP" || ticked == Names{"EMP"}) << c.action;
        EXPECT_NE(Child(Collections(), c.collection), nullptr) << c.action;
    }
}

// "Embed related tables" on a table of the source tree starts the table
// wizard on that table with every related table embedded: the children of
// a key into the table as arrays, the rows its keys refer to as
// sub-documents, each under a field of its own.
TEST_F(MainFormTest, EmbedRelatedTablesStartsTheTableWizardWithTheRelatedTablesEmbedded) {
    // Builds the SHOP schema, whose relations give EMP its embeds, and switches the tree to SHOP.
    test::CreateDeptEmpSchema(db_.oracle);
    ShownForm();
    auto* schemas = Control<QComboBox>(*form_, main_controls::cbbSchema);
    schemas->setCurrentIndex(schemas->findText("SHOP"));
    emit schemas->textActivated("SHOP");
    QAction* entry = form_->SourceView().MenuItem("Embed related tables");
    ASSERT_NE(entry, nullptr);
    // The entry follows the selection: disabled on the Tables folder, enabled on EMP.
    SourceTree().setCurrentItem(Child(SourceTree().topLevelItem(0), "Tables"));
    EXPECT_FALSE(entry->isEnabled()) << "no table chosen";
    SourceTree().setCurrentItem(SourceNode("Tables", "EMP"));
    EXPECT_TRUE(entry->isEnabled());

    test::UserAnswers answers;
    answers.Answer = false;
    std::string schema, table;
    std::vector<TEmbedSpec> embeds;
    ModalAnswer<TWizardDlg> wizard([&](TWizardDlg& page) {
        // The answerer runs for each wizard page. The source page records schema and table and
        // goes on with Next; the return leaves the later page to the branch below.
        if (auto* tables = page.findChild<QComboBox*>(source_controls::cbbSourceTable)) {
            schema = Control<QComboBox>(page, source_controls::cbbSourceSchema)->currentText().toStdString();
            table = tables->currentText().toStdString();
            Control<QPushButton>(page, wizard_controls::btnNext)->click();
            return;
        }
        // The page with the embed editor yields the embeds, then the wizard is cancelled.
        if (auto* editor = dynamic_cast<TEmbedListEditor*>(page.findChild<QWidget*>(map_controls::pnlEmbeds)))
            embeds = editor->Embeds();
        Control<QPushButton>(page, common_controls::btnCancel)->click();
    });
    entry->trigger();
    EXPECT_EQ(schema + "." + table, "SHOP.EMP");
    struct Expected {
        TEmbedKind kind;
        std::string table, field;
        Names keys, relatedKeys;
    };
    // EMP's own MGR key gives two embeds: the employees whose MGR holds this EMPNO, as an array,
    // and the manager row, as a sub-document under emp_2 beside emp. DEPT is embedded through
    // DEPTNO.
    const Expected expected[] = {
        {TEmbedKind::Children, "EMP", "emp", {"EMPNO"}, {"MGR"}},
        {TEmbedKind::Parent, "EMP", "emp_2", {"MGR"}, {"EMPNO"}},
        {TEmbedKind::Parent, "DEPT", "dept", {"DEPTNO"}, {"DEPTNO"}},
    };
    ASSERT_EQ(embeds.size(), std::size(expected));
    for (size_t i = 0; i < embeds.size(); ++i) {
        SCOPED_TRACE(expected[i].field);
        EXPECT_EQ(embeds[i].Kind, expected[i].kind);
        EXPECT_EQ(embeds[i].Owner, "SHOP");
        EXPECT_EQ(embeds[i].Table, expected[i].table);
        EXPECT_EQ(embeds[i].Field, expected[i].field);
        EXPECT_EQ(embeds[i].Keys, expected[i].keys);
        EXPECT_EQ(embeds[i].RelatedKeys, expected[i].relatedKeys);
    }
}

// --- Query windows ------------------------------------------------------------------

TEST_F(MainFormTest, QueryWindowsOpenUnderTheirCaptions) {
    ShownForm();
    // Opened in this order, so page 0 is the SQL window and page 1 the MongoDB query window, whose
    // caption has two blanks.
    form_->Action(main_controls::actQuerySource).trigger();
    form_->Action(main_controls::actQueryTarget).trigger();
    ASSERT_EQ(form_->Pager().PageCount(), 2);
    EXPECT_NE(dynamic_cast<TSqlForm*>(form_->Pager().Page(0)), nullptr);
    EXPECT_EQ(form_->Pager().Page(0)->windowTitle(), "Source Oracle: Query");
    EXPECT_NE(dynamic_cast<TMongoQueryForm*>(form_->Pager().Page(1)), nullptr);
    EXPECT_EQ(form_->Pager().Page(1)->windowTitle(), "MongoDB:  Query");
}

TEST_F(MainFormTest, OpenSqlFileLoadsTheChosenFileIntoAnSqlWindow) {
    test::ScratchDir dir;
    const std::string file = (dir.Path() / "emp.sql").string();
    // The file ends in a newline, which is why the loaded text is trimmed before the comparison.
    WriteTextFile(file, "select ENAME from EMP\n");
    ShownForm();
    QStringList filters;
    ModalAnswer<QFileDialog> files([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        dialog.selectFile(QString::fromStdString(file));
        static_cast<QDialog&>(dialog).accept();
    });
    form_->Action(main_controls::actOpenSql).trigger();
    // The caption names the source and the file's name without its folder.
    EXPECT_EQ(filters, QStringList{"Sql File (*.sql)"});
    ASSERT_EQ(form_->Pager().PageCount(), 1);
    QWidget* window = form_->Pager().Page(0);
    EXPECT_EQ(window->windowTitle(), "Source Oracle: emp.sql");
    EXPECT_EQ(Control<QPlainTextEdit>(*window, common_controls::edtSql)->toPlainText().trimmed(),
              "select ENAME from EMP");
}

// The data of the selected object opens in a query window that runs at once;
// without a selection the user is told what to select.
TEST_F(MainFormTest, ViewingDataNeedsASelectedObjectAndRunsItsQuery) {
    mongo_->Insert("people", "{name: \"Ann\"}");
    ShownForm();
    struct Case {
        bool source;
        QString folder, name;  // empty name: the folder itself
        std::string message;
        std::string caption;
        int rows;
    };
    // The folder cases must give a message and no new page. The Oracle cases open a quoted select
    // with EMP's 3 rows. The collection case opens a find limited to 20, with a caption that
    // starts with a blank.
    const Case cases[] = {
        {true, "Tables", "", "Please select a Oracle table or view.", "", 0},
        {true, "Tables", "EMP", "", R"(Source Oracle: select * from "SCOTT"."EMP")", 3},
        {true, "Views", "EMP_NAMES", "", R"(Source Oracle: select * from "SCOTT"."EMP_NAMES")", 3},
        {false, "Collections", "", "Please select a collection.", "", 0},
        {false, "Collections", "people", "", " db.people.find().limit(20)", 1},
    };
    for (const Case& c : cases) {
        messages_.clear();
        const int pages = form_->Pager().PageCount();
        QTreeWidget& tree = c.source ? SourceTree() : TargetTree();
        QTreeWidgetItem* folder = c.source ? Child(tree.topLevelItem(0), c.folder) : Collections();
        QTreeWidgetItem* node = c.name.isEmpty() ? folder : Child(folder, c.name);
        ASSERT_NE(node, nullptr) << c.name.toStdString();
        tree.setCurrentItem(node);
        // Scrolled into view, so the click and double click land on the item's visible centre.
        tree.scrollToItem(node);
        const QPoint point = tree.visualItemRect(node).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, point);
        if (!c.message.empty()) {
            EXPECT_EQ(messages_, Names{c.message});
            EXPECT_EQ(form_->Pager().PageCount(), pages);
            continue;
        }
        EXPECT_TRUE(messages_.empty()) << messages_.front();
        ASSERT_EQ(form_->Pager().PageCount(), pages + 1) << c.name.toStdString();
        QWidget* window = form_->Pager().Page(pages);
        EXPECT_EQ(window->windowTitle().toStdString(), c.caption);
        // SQL windows are checked by row count, the MongoDB window by the document's text in its
        // JSON memo.
        if (auto* sql = dynamic_cast<TSqlForm*>(window))
            EXPECT_EQ(sql->Grid().Rows().rowCount(), c.rows) << c.name.toStdString();
        else
            EXPECT_NE(Control<QPlainTextEdit>(*window, main_controls::memJson)
                          ->toPlainText()
                          .indexOf("Ann"),
                      -1);
    }
}

// --- Help and tools ----------------------------------------------------------------

// Keeps the addresses the program asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT

public:
    // Catches every file URL the program asks QDesktopServices to open, so no real browser starts.
    // The slot is called by name, which needs Q_OBJECT and the moc file included at the end. The
    // destructor removes the handler.
    UrlRecorder() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler("file"); }
    QList<QUrl> Urls;

public slots:
    void Open(const QUrl& url) { Urls << url; }
};

// Help -> Content and every logon window's Help button open the help page
// of their window, found beside the build wherever the build folder is.
TEST_F(MainFormTest, EveryHelpOpensThePageOfItsWindow) {
    ShownForm();
    TDBObjectFactory& source = *App().DBObjectFactory();
    TMongoLogon& target = App().MongoObjectFactory()->GetLogon();
    struct Case {
        const char* window;
        std::function<void()> press;
        const char* page;
    };
    // Each case presses one Help. It must open exactly one file whose path ends in its window's
    // page, and the file must exist.
    const Case cases[] = {
        {"main window", [&] { form_->Action(main_controls::actHelpContent).trigger(); },
         "/help/index.html"},
        {"Oracle logon",
         [&] {
             TOracleLogonForm logon(source.GetLogon());
             Control<QPushButton>(logon, logon_controls::btnHelp)->click();
         },
         "/help/logon.html"},
        {"MongoDB logon",
         [&] {
             TMongoLogonForm logon(target);
             Control<QPushButton>(logon, logon_controls::btnHelp)->click();
         },
         "/help/logon.html"},
        {"logon dialog",
         [&] {
             TRARiRezezLogonForm logon(source.GetLogon(), target);
             Control<QPushButton>(logon, logon_controls::Help)->click();
         },
         "/help/logon.html"},
    };
    for (const Case& c : cases) {
        // A new recorder for each case, so each press is counted on its own.
        UrlRecorder desktop;
        c.press();
        ASSERT_EQ(desktop.Urls.size(), 1) << c.window;
        const QString file = desktop.Urls.front().toLocalFile();
        EXPECT_TRUE(file.endsWith(c.page)) << c.window << ": " << file.toStdString();
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Each tool opens its window modally, logged on or not.
TEST_F(MainFormTest, ToolsOpenTheirWindows) {
    ShownForm();
    struct Case {
        const char* action;
        std::string title;
    };
    test::CrontabStandIn crontab;  // never the machine's own
    // Each tool opens a modal dialog with its title. Rejecting it lets the action return.
    const Case cases[] = {{main_controls::actShowLog, "Log"},
                          {main_controls::actDatabaseInformation, "Database Information"},
                          {main_controls::actCreateBatchFile, "Create Batch File"},
                          {main_controls::actScheduledTasks, "Task Scheduler"}};
    for (const Case& c : cases) {
        std::string shown;
        ModalAnswer<QDialog> dialog([&](QDialog& window) {
            shown = window.windowTitle().toStdString();
            window.reject();
        });
        form_->Action(c.action).trigger();
        EXPECT_EQ(shown, c.title) << c.action;
    }
}

// --- The start dialog -------------------------------------------------------------

// The start dialog follows the first successful logon at the first show,
// once per run of the program, and only while "show on start" is on.
TEST_F(MainFormTest, TheStartDialogShowsAtMostOnceAfterTheFirstLogon) {
    struct Case {
        bool showLaunch;
        bool logonFails;
        int shown;
    };
    // Three cases: with show-on-start on and a good logon the start dialog opens once; switched
    // off it never opens; on but with the logon rejected it does not open either.
    for (const Case& c : {Case{true, false, 1}, Case{false, false, 0}, Case{true, true, 0}}) {
        SetShowLaunch(c.showLaunch);
        TMainForm::ResetStartDialogShownForTests();
        // Closing the MongoDB side makes the logon dialog appear, and rejecting it leaves the
        // window not logged on.
        if (c.logonFails) App().MongoObjectFactory()->GetLogon().Disconnect();
        ModalAnswer<TRARiRezezLogonForm> logon(
            [](TRARiRezezLogonForm& dialog) { dialog.reject(); });
        ModalAnswer<TStartTaskDlg> start([](TStartTaskDlg& dialog) {
            Control<QPushButton>(dialog, common_controls::btnClose)->click();
        });
        // Two windows in a row: the second, replacing the first, must not show the start dialog
        // again.
        for (int window = 0; window < 2; ++window) ShownForm();
        EXPECT_EQ(start.Answered, c.shown) << c.showLaunch << c.logonFails;
        // Reconnects, so the next case starts logged on.
        if (c.logonFails) app_->Connection().Connect();
    }
}

TEST_F(MainFormTest, SelectTaskRunsTheChosenWizard) {
    ShownForm();
    struct Case {
        const char* link;
        std::string firstPage;
    };
    // Each link of the start dialog starts its wizard, which opens on its first page and is
    // cancelled there.
    const Case cases[] = {{main_controls::lnkWizardTable, "Source"},
                          {main_controls::lnkWizardTables, "Open Source"}};
    for (const Case& c : cases) {
        ModalAnswer<TStartTaskDlg> start(
            [&](TStartTaskDlg& dialog) { Control<QAbstractButton>(dialog, c.link)->click(); });
        std::string shown;
        ModalAnswer<TWizardDlg> wizard([&](TWizardDlg& page) {
            shown = page.windowTitle().toStdString();
            Control<QPushButton>(page, common_controls::btnCancel)->click();
        });
        form_->Action(main_controls::actSelectTask).trigger();
        EXPECT_EQ(start.Answered, 1);
        EXPECT_EQ(shown, c.firstPage) << c.link;
    }
}

// --- The data viewer and the database information --------------------------------

TEST_F(MainFormTest, DataViewerCapsWideColumnsAndCountsTheRows) {
    // A 300-character value in the wide column: it is shown whole, but the column is capped at
    // kMaxColumnWidth. The ID column stays narrower.
    const std::string wide(300, 'w');
    db_.oracle.RunSql("SCOTT",
                      "CREATE TABLE WIDE (ID NUMBER(4), TXT VARCHAR2(400));"
                      "INSERT INTO WIDE VALUES (1, '" +
                          wide +
                          "');"
                          "INSERT INTO WIDE VALUES (2, 'short');");
    TViewDataForm viewer;
    viewer.SetFactory(*App().DBObjectFactory());
    viewer.Load("select * from SCOTT.WIDE");
    auto* grid = Control<QTableView>(viewer, main_controls::DBGrid);
    ASSERT_EQ(grid->model()->columnCount(), 2);
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString().toStdString(), wide);
    EXPECT_EQ(grid->columnWidth(1), TViewDataForm::kMaxColumnWidth);
    EXPECT_LT(grid->columnWidth(0), TViewDataForm::kMaxColumnWidth);
    EXPECT_EQ(Control<QLabel>(viewer, main_controls::lblCount)->text(), "2 Records");
    EXPECT_EQ(viewer.windowTitle(), "View Data");
}

TEST_F(MainFormTest, DataViewerFetchesManyRowsAsTheGridAsks) {
    db_.AddNumberedTable("MANY", 120);
    TViewDataForm viewer;
    viewer.SetFactory(*App().DBObjectFactory());
    viewer.Load("select * from SCOTT.MANY");
    QAbstractItemModel* model = Control<QTableView>(viewer, main_controls::DBGrid)->model();
    // Only the first block of rows is loaded at first.
    EXPECT_LT(model->rowCount(), 120) << "the first block only";
    while (model->canFetchMore({})) model->fetchMore({});
    ASSERT_EQ(model->rowCount(), 120);
    EXPECT_EQ(model->index(119, 1).data().toString(), "n120");
}

// "Last" reads every row and shows the last record, in the data viewer and
// in the SQL window, also far beyond the rows shown before.
TEST_F(MainFormTest, LastShowsTheLastRecordOfAManyRowTable) {
    // 20000 rows, far more than the first block. The same table opens in the data viewer and in an
    // SQL window from the source tree.
    db_.AddNumberedTable("MANY", 20000);
    TViewDataForm viewer;
    viewer.SetFactory(*App().DBObjectFactory());
    viewer.Load("select * from SCOTT.MANY");
    ShownForm();
    SourceTree().setCurrentItem(SourceNode("Tables", "MANY"));
    form_->Action(main_controls::actViewTableData).trigger();
    ASSERT_EQ(form_->Pager().PageCount(), 1);
    auto* sql = dynamic_cast<TSqlForm*>(form_->Pager().Page(0));
    ASSERT_NE(sql, nullptr);
    // Shown so the viewer's grid has a laid-out viewport for the visibility check.
    viewer.show();
    for (QWidget* window : {static_cast<QWidget*>(&viewer), static_cast<QWidget*>(sql)}) {
        auto* grid = window->findChild<TPanDBGrid*>();
        ASSERT_NE(grid, nullptr);
        QAction* last = nullptr;
        for (QAction* action : Control<QToolBar>(*window, main_controls::DBNavigator)->actions())
            if (action->text() == "Last") last = action;
        ASSERT_NE(last, nullptr);
        // "Last" loads every row and moves to record 19999, the zero-based last row. Its cell must
        // lie within the viewport.
        last->trigger();
        ASSERT_EQ(grid->model()->rowCount(), 20000);
        EXPECT_EQ(grid->CurrentRecord(), 19999);
        const QRect shown = grid->visualRect(grid->currentIndex());
        EXPECT_TRUE(grid->viewport()->rect().contains(shown))
            << window->objectName().toStdString() << " shows row "
            << grid->rowAt(grid->viewport()->height() / 2);
    }
}

// The catalogue's product versions, which the test library leaves to the schema.
void AddProductVersion(const test::FakeOracle& oracle) {
    // One version row is added to SCOTT. The information dialog's source line must start with that
    // product's name.
    oracle.RunSql("SCOTT",
                  "CREATE TABLE PRODUCT_COMPONENT_VERSION (PRODUCT VARCHAR2(80), VERSION "
                  "VARCHAR2(20));"
                  "INSERT INTO PRODUCT_COMPONENT_VERSION VALUES ('Oracle Database 19c "
                  "Enterprise Edition ', '19.0.0.0.0');");
}

TEST_F(MainFormTest, DatabaseInformationShowsBothServersAndCopiesItsText) {
    AddProductVersion(db_.oracle);
    ShownForm();
    std::string info, copied;
    ModalAnswer<TRARiRezezInfoDlg> dialog([&](TRARiRezezInfoDlg& window) {
        info = Control<QPlainTextEdit>(window, main_controls::memInfo)->toPlainText().toStdString();
        // The copy must put exactly the shown text on the clipboard, with no carriage returns.
        window.Copy();
        copied = QApplication::clipboard()->text().toStdString();
        window.accept();
    });
    form_->Action(main_controls::actDatabaseInformation).trigger();
    ASSERT_TRUE(dialog.Answered);
    EXPECT_NE(info.find("System Language: "), std::string::npos) << info;
    EXPECT_NE(info.find("\nSource DB Version: Oracle Database 19c"), std::string::npos) << info;
    EXPECT_NE(info.find("\nDest DB Version: "), std::string::npos) << info;
    EXPECT_EQ(info.find('\r'), std::string::npos);
    EXPECT_EQ(copied, info);
}

// The desktop start installs the hooks through which the wizards open query
// windows: the written collection ("View") and a table's rows (the item map).
TEST_F(MainFormTest, TheDesktopHooksLetTheWizardsOpenQueryWindows) {
    mongo_->Insert("people", "{name: \"Ann\"}");
    // Both openers are cleared first, so only InstallDesktopHooks can make the two calls below
    // open windows.
    SetMongoQueryOpener({});
    SetTableDataOpener({});
    InstallDesktopHooks();

    std::string json;
    {
        ModalAnswer<QDialog> queryWindow([&](QDialog& dialog) {
            if (auto* memo = dialog.findChild<QPlainTextEdit*>(main_controls::memJson))
                json = memo->toPlainText().toStdString();
            dialog.accept();
        });
        TMongoCollectionDestOptions options;
        options.Collection = "people";
        TMongoCollectionDestController controller;
        controller.SetModel(&options);
        // The controller's ViewData opens a query window on "people", whose JSON must show the
        // inserted document.
        controller.ViewData();
    }
    EXPECT_NE(json.find("Ann"), std::string::npos) << json;

    int rows = -1;
    ModalAnswer<TViewDataForm> viewer([&](TViewDataForm& form) {
        rows = Control<QTableView>(form, main_controls::DBGrid)->model()->rowCount();
        form.accept();
    });
    // Opens SCOTT.EMP's rows in a data viewer, which must count EMP's 3 rows.
    OpenTableData("SCOTT", "EMP");
    EXPECT_EQ(3, rows);
}

// Started without parameters, the program shows the main window, which logs
// on at its first show; closing it ends the program.
TEST_F(MainFormTest, TheProgramStartShowsTheMainWindowAfterTheLogon) {
    App().MongoObjectFactory()->GetLogon().Disconnect();
    Names shown;
    QTimer poll;
    // The Oracle side is still connected, so the answer fills only the MongoDB side before
    // pressing Ok. A main window is recorded only once it is logged on, then closed, which ends
    // ShowMainForm with 0.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) continue;
            if (auto* logon = dynamic_cast<TRARiRezezLogonForm*>(window)) {
                shown.push_back(logon->windowTitle().toStdString());
                QWidget& dest = logon->DestForm();
                Control<QLineEdit>(dest, mongo_logon_controls::edServer)
                    ->setText(QString::fromStdString(peer_->Host()));
                Control<QLineEdit>(dest, logon_controls::edtPort)
                    ->setText(QString::number(peer_->Port()));
                Control<QPushButton>(dest, logon_controls::btnConnect)->click();
                Control<QPushButton>(*logon, logon_controls::Ok)->click();
            } else if (auto* main = dynamic_cast<TMainForm*>(window); main && main->LoggedOn()) {
                // The first 17 characters of the title are "Quarlen -- Source", the part that does
                // not depend on the logons.
                shown.push_back(main->windowTitle().left(17).toStdString());
                main->close();
            }
        }
    });
    poll.start(5);
    EXPECT_EQ(0, ShowMainForm(App()));
    EXPECT_EQ((Names{"Quarlen Logon", "Quarlen -- Source"}), shown);
}

// --- The windows of the screenshots -----------------------------------------------

using test::LoggedOn;

// The main window past its first show with the data of the second object of
// the shown tree in a query window (one only: the windows behind a maximised
// window would count as overlapping controls).
std::shared_ptr<QWidget> LoggedOnMainWindow(int leftTab) {
    // The logons live in a shared object owned together with the window. leftTab 0 shows the
    // source tree and opens a table's data; 1 shows the target tree and opens a collection's.
    auto logons = std::make_shared<LoggedOn>();
    auto* form = new TMainForm(logons->app.App());
    form->show();
    QApplication::processEvents();
    form->LeftPanel().setCurrentIndex(leftTab);
    auto* tree = form->findChild<QTreeWidget*>(leftTab == 0 ? main_controls::tvSource
                                                            : main_controls::tvTarget);
    QTreeWidgetItem* folder = tree->topLevelItem(0)->child(0);
    // Takes the folder's second object when it has more than one, otherwise its first.
    tree->setCurrentItem(folder->child(folder->childCount() > 1 ? 1 : 0));
    form->Action(leftTab == 0 ? main_controls::actViewTableData
                              : main_controls::actViewCollectionData)
        .trigger();
    return test::WindowOwning(logons, form);
}

QUARLEN_SCREENSHOT_WINDOW("main_window", [] { return LoggedOnMainWindow(0); });
QUARLEN_SCREENSHOT_WINDOW("main_window_target_tree", [] { return LoggedOnMainWindow(1); });

QUARLEN_SCREENSHOT_WINDOW("table_struct", [] {
    auto logons = std::make_shared<LoggedOn>();
    // The dialog is built from the dictionary's information on SCOTT.EMP.
    auto info = logons->app.App().DBObjectFactory()->GetDictionary().GetTableInfo("SCOTT", "EMP");
    return test::WindowOwning(logons, new TTableStructDlg(*info));
});

QUARLEN_SCREENSHOT_WINDOW("view_data", [] {
    auto logons = std::make_shared<LoggedOn>();
    auto* viewer = new TViewDataForm;
    viewer->SetFactory(*logons->app.App().DBObjectFactory());
    // Loads EMP's rows into the data viewer.
    viewer->Load("select * from SCOTT.EMP");
    return test::WindowOwning(logons, viewer);
});

QUARLEN_SCREENSHOT_WINDOW("database_information", [] {
    auto logons = std::make_shared<LoggedOn>();
    // Adds the version row, so the dialog has a source version to show.
    AddProductVersion(logons->db.oracle);
    return test::WindowOwning(logons, new TRARiRezezInfoDlg);
});

QUARLEN_SCREENSHOT_WINDOW("tab_rename", [] {
    auto* dialog = new TTabRenameDlg;
    // Prefilled with a query window's caption.
    dialog->Prefill("Source Oracle: Query");
    return std::shared_ptr<QWidget>(dialog);
});

}  // namespace
}  // namespace quarlen

#include "main_form_test.moc"
