// The source pages over the test OCI library, driven as a user would: the
// one-table page lists the schemas and tables and fills the sample grid with
// at most ten rows, the query page shows its data only on "Show Data", the
// set-of-tables page ticks the tables of the chosen schema; every refused
// check names what is missing and keeps the user on the page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/product_session_object_factory.h"
#include "base/rtti_util.h"
#include "oracle/db_source_options.h"
#include "oracle/schema_choice_options.h"
#include "support/oracle_source_fixture.h"
#include "ui/common_control_names.h"
#include "ui/ui_messages.h"
#include "ui/wizard/check_grid.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/source/source_controllers.h"
#include "ui/wizard/source/source_dlgs.h"
#include "ui/wizard/source/source_packages.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// Collects every entry text of a combo box in list order, so a test can compare the whole
// drop-down with one Names literal; an empty combo gives an empty vector.
Names Items(const QComboBox& combo) {
    Names names;
    for (int i = 0; i < combo.count(); ++i) names.push_back(combo.itemText(i).toStdString());
    return names;
}

// The process-wide pieces the pages read through: the test library's
// database, the product's session object factory, a recorder of messages.
class SourcePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // EMP and JOBS under HR give the schema tests a second schema: one table shares its name
        // with a SCOTT table, and the other does not.
        db_.oracle.RunSql("HR",
                          "CREATE TABLE EMP (ID NUMBER(5)); CREATE TABLE JOBS (CODE CHAR(4));");
        // The pages reach the database through these process-wide factories, so they are installed
        // before any page is built.
        InstallApplicationDBFactories(&db_.dbFactory, &db_.convertFactory);
        // The factory that was current is kept so TearDown can put it back after the test has used
        // factory_.
        previous_ = CurrentSessionObjectFactory();
        SetCurrentSessionObjectFactory(&factory_);
        RegisterWizardClasses();
        // Each message a page would show the user is appended to messages_, and the refusal tests
        // compare that list in order.
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    }
    // Undoes SetUp's process-wide settings in reverse order, starting with the message handler
    // that captures this fixture.
    void TearDown() override {
        SetUIMessageHandler({});
        SetCurrentSessionObjectFactory(previous_);
        InstallApplicationDBFactories(nullptr, nullptr);
    }

    // The source set controller of the kind over its page window, as the wizard builds it.
    std::unique_ptr<TSourceSetController> Page(const std::string& kind, TSourceSetOptions& model,
                                               TWizardDlg& window) {
        // One type value from the kind string picks both the UI package and the controller from
        // factory_, and it is passed to each of them.
        const TConvertTypeOptions type = TConvertTypeOptions::FromKind(kind);
        // The package is owned by the fixture rather than the controller, so it stays alive while
        // the controller uses it; each call to Page replaces the previous package.
        package_ = TRttiUtil::CastOwned<TPartUIPackage>(
            factory_.NewByShape("NewSourceAreaUIPackage", type), "TPartUIPackage");
        // Only packages that implement IConvertTypeAware are told the type; any other package is
        // bound as it is.
        if (auto* aware = dynamic_cast<IConvertTypeAware*>(package_.get()))
            aware->SetConvertTypeOptions(type);
        // Binding looks up the page's controls by name on the window, so the window must be the
        // dialog class that matches the kind.
        package_->BindControls(&window);
        auto controller = TRttiUtil::CastOwned<TSourceSetController>(
            factory_.NewByShape("NewSourceSetController", type), "TSourceSetController");
        controller->SetConvertTypeOptions(type);
        // changes_ counts the controller's change announcements, which the tests use to check when
        // a choice is announced and when the page stays silent.
        controller->OnChange = [this](QObject*) { ++changes_; };
        // The model is set before InitUI, which fills the controls from it; right after Page the
        // schemas and tables are already listed while changes_ is still 0.
        controller->SetModel(&model);
        controller->InitUI(package_.get());
        return controller;
    }

    test::OracleSourceFixture db_;
    // The factory the packages, controllers and windows come from; SetUp makes it the process's
    // current session object factory.
    TRARiRezezSessionObjectFactory factory_;
    TConvertSessionObjectFactory* previous_ = nullptr;
    std::unique_ptr<TPartUIPackage> package_;
    Names messages_;
    int changes_ = 0;
};

// The one-table page of TableToMongoCollection: a TOpenTableDlg over a set model that holds a
// single table source.
class TablePageTest : public SourcePageTest {
protected:
    void SetUp() override {
        SourcePageTest::SetUp();
        model_ = std::make_unique<T1ItemSourceSetOptions>(
            std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory));
        controller_ = Page("TableToMongoCollection", *model_, window_);
        // The window is shown so that the focus check and the mouse clicks act on a visible
        // widget.
        window_.show();
    }
    // A reference dynamic_cast, so a model that holds another source type throws std::bad_cast
    // instead of returning a wrong object.
    TTableSourceOptions& Source() {
        return dynamic_cast<TTableSourceOptions&>(model_->SourceOptions());
    }
    QComboBox& Schemas() {
        return *window_.findChild<QComboBox*>(source_controls::cbbSourceSchema);
    }
    QComboBox& Tables() { return *window_.findChild<QComboBox*>(source_controls::cbbSourceTable); }
    QTableWidget& Grid() { return *window_.findChild<QTableWidget*>(source_controls::grdData); }
    // As the user picks from the drop-down list.
    void ChooseTable(const QString& name) { Tables().setCurrentIndex(Tables().findText(name)); }

    TOpenTableDlg window_;
    std::unique_ptr<T1ItemSourceSetOptions> model_;
    std::unique_ptr<TSourceSetController> controller_;
};

TEST_F(TablePageTest, ListsTheSchemasAndTheTablesOfTheCurrentSchema) {
    const Names schemas = Items(Schemas());
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), "SCOTT"), schemas.end());
    EXPECT_EQ("SCOTT", Schemas().currentText());
    // Only SCOTT's tables are listed; the EMP and JOBS that SetUp created under HR do not appear
    // while SCOTT is current.
    EXPECT_EQ((Names{"DEPT", "EMP", "NUMS", "TEN"}), Items(Tables()));
    EXPECT_EQ(-1, Tables().currentIndex());
    EXPECT_EQ(0, changes_);
}

// NUMS has more rows than the grid keeps, so it is cut to ten, while DEPT shows just its two rows;
// each choice announces once, so changes_ goes from 1 to 2.
TEST_F(TablePageTest, ChoosingATableFillsTheGridWithAtMostTenRowsAndAnnouncesOnce) {
    ChooseTable("NUMS");
    EXPECT_EQ("NUMS", Source().ItemName);
    EXPECT_EQ("NUMS", Source().GetSourceName());
    EXPECT_EQ(10, Grid().rowCount());
    EXPECT_EQ("ID", Grid().horizontalHeaderItem(0)->text());
    // Row 9, column 1 is the second column of the tenth row, the last row that is kept.
    EXPECT_EQ("n10", Grid().item(9, 1)->text());
    EXPECT_EQ(1, changes_);
    ChooseTable("DEPT");
    EXPECT_EQ(2, Grid().rowCount());
    EXPECT_EQ("ACCOUNTING", Grid().item(0, 1)->text());
    EXPECT_EQ(2, changes_);
}

TEST_F(TablePageTest, ShowViewsAddsTheViewsAfterTheTablesAndKeepsTheChoice) {
    ChooseTable("EMP");
    const int changes = changes_;
    QTest::mouseClick(window_.findChild<QCheckBox*>(source_controls::chkShowViews), Qt::LeftButton,
                      Qt::NoModifier, QPoint(5, 5));
    // The view EMP_NAMES is appended after all the tables, not sorted in among them.
    EXPECT_EQ((Names{"DEPT", "EMP", "NUMS", "TEN", "EMP_NAMES"}), Items(Tables()));
    EXPECT_EQ("EMP", Tables().currentText());
    // The list follows the schema part; the table choice is not announced again.
    EXPECT_EQ(changes, changes_);
    // The flag is checked only after SaveSessionOptions, which writes the page's state into the
    // source's schema options.
    controller_->SaveSessionOptions();
    EXPECT_TRUE(Source().SchemaOptions().ShowViews);
}

// HR also has EMP, so that choice survives the switch; JOBS does not exist in SCOTT, so switching
// back clears the choice.
TEST_F(TablePageTest, AnotherSchemaKeepsOnlyATableOfTheSameNameAndAnnouncesNothing) {
    ChooseTable("EMP");
    const int changes = changes_;
    Schemas().setCurrentIndex(Schemas().findText("HR"));
    EXPECT_EQ((Names{"EMP", "JOBS"}), Items(Tables()));
    EXPECT_EQ("EMP", Tables().currentText());
    ChooseTable("JOBS");
    Schemas().setCurrentIndex(Schemas().findText("SCOTT"));
    EXPECT_EQ(-1, Tables().currentIndex());
    // Trace: the only announcement is choosing JOBS; neither schema switch adds one, including the
    // switch that clears the table choice.
    EXPECT_EQ(changes + 1, changes_);
    EXPECT_EQ("SCOTT", Source().SchemaOptions().SourceSchema);
}

TEST_F(TablePageTest, NextIsRefusedWithoutATable) {
    EXPECT_FALSE(controller_->Validate());
    // The refusal names the missing input and moves focus to the table combo, so the user stays on
    // the page with the cursor where input is needed.
    EXPECT_EQ((Names{"choice or input table name"}), messages_);
    EXPECT_EQ(&Tables(), window_.focusWidget());
    ChooseTable("TEN");
    EXPECT_TRUE(controller_->Validate());
    // A passing check adds no message, so the list still holds only the earlier refusal.
    EXPECT_EQ(1u, messages_.size());
}

// The schema and table are written straight into the source, the way a loaded session would set
// them, before LoadSessionOptions copies them to the page.
TEST_F(TablePageTest, LoadingSelectsTheSavedTableWithoutAnnouncingIt) {
    Source().SetSchema("SCOTT");
    Source().SetItemName("DEPT");
    controller_->LoadSessionOptions();
    EXPECT_EQ("DEPT", Tables().currentText());
    EXPECT_EQ(0, changes_);
    EXPECT_TRUE(messages_.empty());
    Source().SetItemName("GONE");
    controller_->LoadSessionOptions();
    // The missing table produces exactly one message, and the valid schema produces none.
    EXPECT_EQ((Names{"Source DB Table: \"GONE\" not exists."}), messages_);
    Source().SetSchema("NOBODY");
    controller_->LoadSessionOptions();
    // With NOBODY as the schema and GONE still as the table, the second message names the schema;
    // at(1) checks only that entry.
    EXPECT_EQ("Source DB Schema: \"NOBODY\" not exists.", messages_.at(1));
}

// The query page of QueryToMongoCollection over a TOpenQueryDlg, with a single query source.
class QueryPageTest : public SourcePageTest {
protected:
    void SetUp() override {
        SourcePageTest::SetUp();
        model_ = std::make_unique<T1ItemSourceSetOptions>(
            std::make_unique<TQuerySourceOptions>(db_.dbFactory, db_.convertFactory));
        controller_ = Page("QueryToMongoCollection", *model_, window_);
        window_.show();
    }
    TQuerySourceOptions& Source() {
        return dynamic_cast<TQuerySourceOptions&>(model_->SourceOptions());
    }
    // The old text is selected first, so the typed keys replace it the way a user overtypes
    // instead of being appended.
    void TypeSql(const QString& sql) {
        auto* editor = window_.findChild<QPlainTextEdit*>(common_controls::edtSql);
        editor->selectAll();
        QTest::keyClicks(editor, sql);
    }
    void ShowData() {
        QTest::mouseClick(window_.findChild<QPushButton*>(source_controls::btnGetFields),
                          Qt::LeftButton);
    }
    QTableWidget& Grid() { return *window_.findChild<QTableWidget*>(source_controls::grdData); }

    TOpenQueryDlg window_;
    std::unique_ptr<T1ItemSourceSetOptions> model_;
    std::unique_ptr<TSourceSetController> controller_;
};

// Typing alone announces nothing and leaves the source without columns; only the button copies the
// SQL into the source, runs it and fills the grid.
TEST_F(QueryPageTest, ShowDataRunsTheQueryAndEditingAloneChangesNothing) {
    TypeSql("select ID, NAME from NUMS where ID <= 12");
    EXPECT_EQ(0, changes_);
    EXPECT_TRUE(Source().OriginColumns.empty());
    ShowData();
    EXPECT_EQ(1, changes_);
    EXPECT_EQ("select ID, NAME from NUMS where ID <= 12", Source().QueryOptions().Sql);
    EXPECT_EQ((Names{"ID", "NAME"}), Source().OriginColumns);
    // Ten rows is the grid's cap for sample rows, not the number of rows the query matched.
    EXPECT_EQ(10, Grid().rowCount());
    EXPECT_EQ("Data", Source().GetSourceName());
    TypeSql("select DNAME from DEPT");
    // Retyping leaves the previous result in place until the button is pressed again, which gives
    // DEPT's two rows in one column.
    EXPECT_EQ(10, Grid().rowCount());
    ShowData();
    EXPECT_EQ(2, Grid().rowCount());
    EXPECT_EQ(1, Grid().columnCount());
}

TEST_F(QueryPageTest, NextIsRefusedForABlankQuery) {
    // Text made only of spaces counts as blank.
    TypeSql("   ");
    EXPECT_FALSE(controller_->Validate());
    EXPECT_EQ((Names{"Please input query."}), messages_);
    TypeSql("select 1 from dual");
    // The check passes as soon as text is present, without the query having been run.
    EXPECT_TRUE(controller_->Validate());
}

// The set-of-tables page: a schema choice plus a table source used for each item, under the set
// type SetTypeNToN.
class TableSetPageTest : public SourcePageTest {
protected:
    void SetUp() override {
        SourcePageTest::SetUp();
        // The set type given here is the one that the controller reports through SetType().
        model_ = std::make_unique<TNItemSourceSetOptions>(
            std::make_unique<TSchemaChoiceOptions>(db_.dbFactory),
            std::make_unique<TTableSourceOptions>(db_.dbFactory, db_.convertFactory),
            "SetTypeNToN");
        controller_ = Page("TableSetToMongoCollectionSet", *model_, window_);
        window_.show();
    }
    TSchemaChoiceOptions& Choice() { return dynamic_cast<TSchemaChoiceOptions&>(model_->Choice()); }
    QTableWidget& Grid() {
        return *window_.findChild<QTableWidget*>(source_controls::grdTableList);
    }
    void Click(const char* button) {
        QTest::mouseClick(window_.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // SaveChoice, SetType and ItemType belong to the N-item controller, so the base pointer from
    // Page is cast down to reach them.
    TNItemSourceSetController& Controller() {
        return dynamic_cast<TNItemSourceSetController&>(*controller_);
    }

    TSelectSourceDBSchemaDlg window_;
    std::unique_ptr<TNItemSourceSetOptions> model_;
    std::unique_ptr<TSourceSetController> controller_;
};

TEST_F(TableSetPageTest, EveryTableOfTheSchemaStartsTicked) {
    EXPECT_EQ((Names{"DEPT", "EMP", "NUMS", "TEN"}), CheckedNames(Grid()));
    EXPECT_EQ("SetTypeNToN", Controller().SetType());
    EXPECT_EQ("Table", Controller().ItemType());
}

// Ticking rows only changes the grid; the choice is written and announced once, when SaveChoice
// runs.
TEST_F(TableSetPageTest, TheSelectionButtonsAndTicksSaveOnlyTheChosenTables) {
    Click(common_controls::btnSelectNone);
    EXPECT_TRUE(CheckedNames(Grid()).empty());
    EXPECT_FALSE(controller_->Validate());
    EXPECT_EQ((Names{"Please select items."}), messages_);
    // In the grid order DEPT, EMP, NUMS, TEN, rows 1 and 3 are EMP and TEN.
    SetRowChecked(Grid(), 1, true);
    SetRowChecked(Grid(), 3, true);
    EXPECT_EQ(0, changes_);
    Controller().SaveChoice();
    EXPECT_EQ((Names{"EMP", "TEN"}), Choice().ItemsOptions().SelectedItems);
    EXPECT_EQ(1, changes_);
    EXPECT_TRUE(controller_->Validate());
    Click(common_controls::btnSelectAll);
    // Select All ticks all four tables again after the partial choice.
    EXPECT_EQ(4u, CheckedNames(Grid()).size());
}

TEST_F(TableSetPageTest, ShowViewsOffersTheViewsTooAndTicksEverythingAgain) {
    // DEPT is unticked first, to show that the refill after Show Views ticks it again.
    SetRowChecked(Grid(), 0, false);
    QTest::mouseClick(window_.findChild<QCheckBox*>(source_controls::chkShowViews), Qt::LeftButton,
                      Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ((Names{"DEPT", "EMP", "NUMS", "TEN", "EMP_NAMES"}), CheckedNames(Grid()));
}

// Select None runs first, so the ticks seen after the switch come from the switch to HR.
TEST_F(TableSetPageTest, AnotherSchemaTicksAllItsTablesAgain) {
    Click(common_controls::btnSelectNone);
    auto* schemas = window_.findChild<QComboBox*>(source_controls::cbbSourceSchema);
    schemas->setCurrentIndex(schemas->findText("HR"));
    EXPECT_EQ((Names{"EMP", "JOBS"}), CheckedNames(Grid()));
    EXPECT_EQ("HR", Choice().SchemaOptions().SourceSchema);
}

TEST_F(TableSetPageTest, ALoadedSessionTicksOnlyItsChosenTables) {
    Choice().ItemsOptions().SelectedItems = {"NUMS", "DEPT"};
    controller_->LoadSessionOptions();
    // The names come back in grid row order, so the saved order NUMS, DEPT reads as DEPT, NUMS.
    EXPECT_EQ((Names{"DEPT", "NUMS"}), CheckedNames(Grid()));
    EXPECT_EQ(0, changes_);
}

}  // namespace
}  // namespace quarlen
