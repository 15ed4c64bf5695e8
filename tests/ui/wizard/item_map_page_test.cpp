// The item map page as the user works it: the tables of the in-memory
// catalogue mapped onto the collections of a database of mongo-java-server
// 1.47.0 ("To Be Created" where none matches), edited, refused with its
// messages, each table's "Map Fields" stored, saved into the item map and
// loaded back.
#include "ui/wizard/maps/item_map_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "base/rtti_util.h"
#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "session/convert_type_options.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "ui/common_control_names.h"
#include "ui/ui_messages.h"
#include "ui/wizard/maps/field_map_page.h"
#include "ui/wizard/maps/item_map_dlg.h"
#include "ui/wizard/maps/map_fields_dialog.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

using test::TMemoryCatalogue;
using Names = std::vector<std::string>;
constexpr const char* kKind = "TableSetToMongoCollectionSet";

// The item map window with its package bound and the controller on it, made
// as the session's view configuration makes it.
struct ItemMapWindow {
    explicit ItemMapWindow(TNToNItemMapOptions& map) {
        package.BindControls(&window);
        controller = TRttiUtil::CastOwned<TNToNItemMapController>(
            CurrentSessionObjectFactory()->NewByShape("NewItemMapController",
                                                      TConvertTypeOptions::FromKind(kKind)),
            "TNToNItemMapController");
        controller->SetModel(&map);
        controller->InitUI(&package);
        controller->OnChange = [this](QObject*) { ++changes; };
    }
    QTableWidget& Grid() { return *package.Grid; }
    QComboBox* DestCombo(int row) {
        return qobject_cast<QComboBox*>(Grid().cellWidget(row, TItemMapDlg::kDestItem));
    }
    Names Column(int column) {
        Names texts;
        for (int row = 0; row < Grid().rowCount(); ++row)
            texts.push_back(column == TItemMapDlg::kDestItem
                                ? DestCombo(row)->currentText().toStdString()
                                : Grid().item(row, column)->text().toStdString());
        return texts;
    }
    bool Ticked(int row) {
        return Grid().item(row, TItemMapDlg::kInclude)->checkState() == Qt::Checked;
    }
    void Tick(int row, bool on) {
        Grid().item(row, TItemMapDlg::kInclude)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    // As the user picks an item of the row's list.
    void Pick(int row, const std::string& collection) {
        QComboBox* combo = DestCombo(row);
        int index = combo->findText(QString::fromStdString(collection));
        ASSERT_GE(index, 0) << collection;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }
    void ClickFields(int row) {
        QTest::mouseClick(qobject_cast<QToolButton*>(Grid().cellWidget(row, TItemMapDlg::kFields)),
                          Qt::LeftButton);
    }

    TItemMapDlg window;
    TItemMapUIPackage package;
    std::unique_ptr<TNToNItemMapController> controller;
    int changes = 0;
};

class ItemMapPage : public testing::Test {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds()[1]);
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        database_ = std::make_unique<test::PeerDatabase>(peer, test::FreshCollectionName("imap"));
        RegisterDestClasses();
        RegisterWizardClasses();
        SetCurrentSessionObjectFactory(&factory_);
        TMemoryCatalogue::Clear();
        AddTable("EMP", {"ID", "NAME", "NOTE"});
        AddTable("DEPT", {"DEPTNO", "DNAME"});
        database_->Insert("EMP", "{\"_id\": 1, \"ID\": 1, \"NAME\": \"x\", \"NOTE\": \"n\"}");
        database_->Insert("staff", "{\"_id\": 1, \"who\": \"x\"}");
        sources_ = std::make_unique<TNItemSourceSetOptions>(
            std::make_unique<test::TMemoryTableSetChoiceOptions>(),
            std::make_unique<test::TMemoryTableSourceOptions>(), "SetTypeNToN");
        dests_ = std::make_unique<TNItemDestSetOptions>(
            "MongoCollection",
            std::make_unique<TMongoCollectionDestOptions>(database_->Dictionary,
                                                          database_->ConvertFactory),
            std::make_unique<TMongoCollectionsContainOptions>(database_->Dictionary));
        dests_->Refresh();
        map_.SetTypeOptions(TConvertTypeOptions::FromKind(kKind));
        map_.SetSourceSet(sources_.get());
        map_.SetDestSet(dests_.get());
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    }
    void TearDown() override {
        SetUIMessageHandler({});
        SetCurrentSessionObjectFactory(nullptr);
        TMemoryCatalogue::Clear();
    }
    static void AddTable(const std::string& name, Names columns) {
        TMemoryCatalogue::AddTable(name, test::TMemoryDataReader(std::move(columns), {}));
        TMemoryCatalogue::SetTables().push_back(name);
    }
    // The page as the source page's change leaves it.
    std::unique_ptr<ItemMapWindow> Open() {
        auto window = std::make_unique<ItemMapWindow>(map_);
        window->controller->SourceChanged();
        return window;
    }
    TMongoCollectionItemMapDestColumnOptions& DestColumns() {
        return dynamic_cast<TMongoCollectionItemMapDestColumnOptions&>(map_.DestColumns());
    }

    test::TMemorySessionObjectFactory factory_;
    std::unique_ptr<test::PeerDatabase> database_;
    std::unique_ptr<TNItemSourceSetOptions> sources_;
    std::unique_ptr<TNItemDestSetOptions> dests_;
    TNToNItemMapOptions map_;
    Names messages_;
};

// A table with a collection of its name goes there, one without to "To Be
// Created"; only the existing collection gets a field map proposed.
TEST_F(ItemMapPage, ListsTheTablesWithTheirCollectionsOrToBeCreated) {
    auto window = Open();
    EXPECT_EQ(window->Column(TItemMapDlg::kSourceItem), (Names{"EMP", "DEPT"}));
    EXPECT_EQ(window->Column(TItemMapDlg::kDestItem), (Names{"EMP", kToBeCreated}));
    EXPECT_TRUE(window->Ticked(0) && window->Ticked(1));
    EXPECT_TRUE(window->Grid().isColumnHidden(TItemMapDlg::kInclude));
    EXPECT_EQ(window->DestCombo(1)->itemText(window->DestCombo(1)->count() - 1), kToBeCreated);
    EXPECT_EQ(map_.Items,
              (std::vector<TItemMapItem>{{true, "EMP", "EMP"}, {true, "DEPT", kToBeCreated}}));
    ASSERT_EQ(DestColumns().FieldsMaps.Count(), 1u);
    EXPECT_EQ(DestColumns().FieldsMaps.Value("EMP"), "-1;ID;ID;;0|-1;NAME;NAME;;0|-1;NOTE;NOTE;;0");
    EXPECT_EQ(window->package.ColumnConfig().ResultColumn, TItemMapDlg::kResult);
}

TEST_F(ItemMapPage, UntickingATableAndPickingACollectionReachTheItemMap) {
    auto window = Open();
    window->Tick(0, false);
    window->Pick(1, "staff");
    EXPECT_EQ(window->changes, 2);
    EXPECT_EQ(map_.Items,
              (std::vector<TItemMapItem>{{false, "EMP", "EMP"}, {true, "DEPT", "staff"}}));
    EXPECT_FALSE(map_.SourceColumns().IncludeAllSourceItems);
}

// The include column is hidden for tables, so its buttons are pressed
// through the window; they tick every row and report the change.
TEST_F(ItemMapPage, SelectNoneAndSelectAllTickEveryTable) {
    auto window = Open();
    window->window.findChild<QPushButton*>(common_controls::btnSelectNone)->click();
    EXPECT_FALSE(window->Ticked(0) || window->Ticked(1));
    EXPECT_EQ(map_.GetItemCount(), 0);
    window->window.findChild<QPushButton*>(common_controls::btnSelectAll)->click();
    EXPECT_TRUE(window->Ticked(0) && window->Ticked(1));
    EXPECT_EQ(map_.GetItemCount(), 2);
    EXPECT_EQ(window->changes, 2);
}

// "Map Fields" opens on the table and its collection; "OK" stores what the
// user left in the grid. A row "To Be Created" starts from every column
// under its own name; a row without any collection is refused.
TEST_F(ItemMapPage, FieldsOpensMapFieldsAndStoresTheMapOnOk) {
    auto window = Open();
    TMapFieldsDlg& dialog = window->controller->FieldsColumn().Dialog();
    std::string proposed;
    QTimer::singleShot(0, &dialog, [&dialog, &proposed] {
        proposed = dialog.GetMapText();
        QTest::mouseClick(dialog.findChild<QPushButton*>(common_controls::btnOK), Qt::LeftButton);
    });
    window->ClickFields(1);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_EQ(proposed, "-1;DEPTNO;DEPTNO;;0|-1;DNAME;DNAME;;0");
    EXPECT_EQ(DestColumns().FieldsMaps.Value("DEPT"), proposed);

    window->DestCombo(1)->setCurrentIndex(-1);
    window->ClickFields(1);
    EXPECT_EQ(messages_, Names{"You need choice a destination item before config fields."});

    window->Pick(1, "staff");
    QTimer::singleShot(0, &dialog, [&dialog] {
        auto* grid = dialog.findChild<QTableWidget*>(common_controls::grdFields);
        grid->item(0, fmcInclude)->setCheckState(Qt::Unchecked);
        dialog.Controller().FieldView().SetFieldName(1, "who");
        QTest::mouseClick(dialog.findChild<QPushButton*>(common_controls::btnOK), Qt::LeftButton);
    });
    window->ClickFields(1);
    EXPECT_EQ(DestColumns().FieldsMaps.Value("DEPT"), "0;DEPTNO;;;0|-1;DNAME;who;;0");
}

// A table's name is a link: a click opens that table's rows in the data viewer.
TEST_F(ItemMapPage, ClickingATableNameShowsItsData) {
    std::vector<std::pair<std::string, std::string>> shown;
    SetTableDataOpener([&shown](const std::string& schema, const std::string& table) {
        shown.emplace_back(schema, table);
    });
    auto window = Open();
    QTableWidgetItem* name = window->Grid().item(1, TItemMapDlg::kSourceItem);
    EXPECT_TRUE(name->font().underline());
    EXPECT_EQ(name->toolTip(), "Click to view the data of DEPT");
    window->Grid().show();
    const QRect cell = window->Grid().visualItemRect(name);
    QTest::mouseClick(window->Grid().viewport(), Qt::LeftButton, {}, cell.center());
    SetTableDataOpener({});
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {sources_->Choice().GetSetName(), "DEPT"}}));
}

// Each refusal names the row, selects it and keeps the user on the page.
TEST_F(ItemMapPage, ValidationRefusesWithTheRowsMessage) {
    struct Case {
        const char* name;
        std::function<void(ItemMapWindow&)> edit;
        std::string message;
        int selectedRow;
    };
    const std::vector<Case> cases = {
        {"fine", [](ItemMapWindow&) {}, "", -1},
        {"no table",
         [](ItemMapWindow& w) {
             w.window.findChild<QPushButton*>(common_controls::btnSelectNone)->click();
         },
         "please select items", -1},
        {"no collection", [](ItemMapWindow& w) { w.DestCombo(1)->setCurrentIndex(-1); },
         "please config dest collection #2", 1},
        {"no map",
         [this](ItemMapWindow& w) {
             w.Pick(1, "staff");
             DestColumns().FieldsMaps.Clear();
         },
         "please config collection #1 EMP fields", 0},
        {"unnamed field",
         [this](ItemMapWindow&) {
             DestColumns().FieldsMaps.SetValue("EMP", "-1;ID;ID;;0|-1;NAME;;;0");
         },
         "please config collection #1 EMP field #2 NAME", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestColumns().FieldsMaps.Clear();
        auto window = Open();
        c.edit(*window);
        window->Grid().clearSelection();
        messages_.clear();
        EXPECT_EQ(window->controller->Validate(), c.message.empty());
        EXPECT_EQ(messages_, c.message.empty() ? Names{} : Names{c.message});
        QList<QTableWidgetItem*> selected = window->Grid().selectedItems();
        EXPECT_EQ(selected.isEmpty() ? -1 : selected.front()->row(), c.selectedRow);
    }
}

// A fresh page shows the saved map; a saved "To Be Created" whose collection
// now exists shows that collection.
TEST_F(ItemMapPage, ASavedItemMapIsLoadedBackIntoAFreshPage) {
    {
        auto window = Open();
        window->Tick(0, false);
        window->controller->SaveSessionOptions();
    }
    database_->Insert("DEPT", "{\"_id\": 1, \"DEPTNO\": 10}");
    dests_->Refresh();
    ItemMapWindow window(map_);
    window.controller->LoadSessionOptions();
    EXPECT_EQ(window.changes, 0);
    EXPECT_EQ(window.Column(TItemMapDlg::kSourceItem), (Names{"EMP", "DEPT"}));
    EXPECT_EQ(window.Column(TItemMapDlg::kDestItem), (Names{"EMP", "DEPT"}));
    EXPECT_FALSE(window.Ticked(0));
    EXPECT_TRUE(window.Ticked(1));
    // The collection made since has a map proposed; the stored one is kept.
    EXPECT_EQ(DestColumns().FieldsMaps.Value("DEPT"), "-1;DEPTNO;DEPTNO;;0|-1;DNAME;;;0");
    EXPECT_EQ(DestColumns().FieldsMaps.Value("EMP"), "-1;ID;ID;;0|-1;NAME;NAME;;0|-1;NOTE;NOTE;;0");
}

// After a run the row "To Be Created" names the collection that was made.
TEST_F(ItemMapPage, AfterARunTheCreatedCollectionIsShown) {
    auto window = Open();
    database_->Insert("DEPT", "{\"_id\": 1, \"DEPTNO\": 10}");
    window->controller->AfterConvert();
    EXPECT_EQ(window->Column(TItemMapDlg::kDestItem), (Names{"EMP", "DEPT"}));
    EXPECT_GE(window->DestCombo(0)->findText("DEPT"), 0);
}

}  // namespace
}  // namespace quarlen
