// The field map grid as the user works it: a table of the in-memory catalogue
// mapped onto a collection of mongo-java-server 1.47.0, proposed, edited by
// hand (untick, rename, Select All/None), refused with its messages, saved
// into the item's options and loaded back.
#include "ui/wizard/maps/field_map_page.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "base/rtti_util.h"
#include "dest/collection_dest_options.h"
#include "dest/map_text.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "ui/common_control_names.h"
#include "ui/ui_messages.h"
#include "ui/wizard/maps/map_fields_dialog.h"
#include "ui/wizard/maps/map_page_registration.h"

namespace quarlen {
namespace {

using test::TMemoryCatalogue;
using Names = std::vector<std::string>;

// A window with the field map's controls, the package bound to it and the
// controller on it.
struct FieldMapWindow {
    // The grid and both buttons are named with the shared control names before BindControls runs,
    // so they are already children of the form when the package binds to it. OnChange is assigned
    // only after InitUI, so nothing InitUI does is counted in changes.
    FieldMapWindow(TSourceOptions& source, TDestOptions& dest, TFieldNameKind kind) {
        grid = new QTableWidget(&form);
        grid->setObjectName(common_controls::grdFields);
        // Each button's caption is also its object name, and Click later finds the button by that
        // name.
        for (const char* name : {common_controls::btnSelectAll, common_controls::btnSelectNone})
            (new QPushButton(name, &form))->setObjectName(name);
        package.BindControls(&form);
        controller.SetFieldNameKind(kind);
        controller.SetItemOptions(&source, &dest);
        controller.InitUI(&package);
        // Open's proposal raises this count to 1, while LoadSessionOptions leaves it at 0, so the
        // tests use it to tell a reported edit from a silent load.
        controller.OnChange = [this](QObject*) { ++changes; };
    }
    // In the Combo kind the field cell holds an editable combo, whose line edit the rename test
    // types into. qobject_cast gives null for any other widget.
    QComboBox* FieldCombo(int row) const {
        return qobject_cast<QComboBox*>(grid->cellWidget(row, fmcField));
    }
    std::string Field(int row) const { return FieldView().GetFieldName(row); }
    bool Ticked(int row) const { return FieldView().IsIncluded(row); }
    // Setting the check state directly on the item is enough for the page to report a change, as
    // the count going from 1 to 2 shows.
    void Tick(int row, bool on) {
        grid->item(row, fmcInclude)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    void Click(const char* button) {
        QTest::mouseClick(form.findChild<QPushButton*>(button), Qt::LeftButton);
    }
    TFieldMapView& FieldView() const { return controller.FieldView(); }

    // The form is declared first, so it is destroyed last, after the controller and package that
    // refer to the grid and buttons it owns.
    QWidget form;
    QTableWidget* grid = nullptr;
    TFieldMapUIPackage package;
    TMongoCollectionFieldMapController controller;
    int changes = 0;
};

class FieldMapPage : public testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP inside SetUp skips the test body, with Missing() as the reason, when no
        // server is reachable.
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds()[1]);
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        database_ = std::make_unique<test::PeerDatabase>(peer, test::FreshCollectionName("fmap"));
        RegisterMapPageClasses();
        TMemoryCatalogue::Clear();
        // The second column has surrounding spaces and a slash, so the tests can check both the
        // trimming and the slash-to-underscore rule of the proposal.
        TMemoryCatalogue::AddTable(
            "EMP", test::TMemoryDataReader({"ID", " FULL/NAME ", "NOTE"}, {{"1", "Ann", "x"}}));
        source_.SetItemName("EMP");
        source_.Refresh();
        // The collection holds _id, ID and who. The proposal offers ID and who, so only ID matches
        // a column by name.
        database_->Insert("staff", "{\"_id\": 1, \"ID\": 1, \"who\": \"x\"}");
        dest_ = std::make_unique<TMongoCollectionDestOptions>(database_->Dictionary,
                                                              database_->ConvertFactory);
        dest_->Collection = "staff";
        dest_->Refresh();
        // Messages are collected instead of shown. TearDown clears the handler so no test's lambda
        // outlives its fixture.
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
    }
    void TearDown() override {
        SetUIMessageHandler({});
        TMemoryCatalogue::Clear();
    }
    // DestChanged is called as a change of collection would call it. It proposes the map and saves
    // it at once, which is the one change every test starts from.
    std::unique_ptr<FieldMapWindow> Open(TFieldNameKind kind = TFieldNameKind::Combo) {
        auto window = std::make_unique<FieldMapWindow>(source_, *dest_, kind);
        window->controller.DestChanged();
        return window;
    }

    std::unique_ptr<test::PeerDatabase> database_;
    test::TMemoryTableSourceOptions source_;
    std::unique_ptr<TMongoCollectionDestOptions> dest_;
    Names messages_;
};

TEST_F(FieldMapPage, IsCreatedByItsRoleName) {
    auto object =
        TRttiUtil::CreateByName(TRttiUtil::QualifiedName("MongoCollectionFieldMapController"));
    EXPECT_EQ(object->ClassName(), "TMongoCollectionFieldMapController");
}

// Every column to the field of its own (trimmed) name, a slash turned into
// an underscore; the list offers the collection's fields without "_id".
TEST_F(FieldMapPage, AChangedCollectionProposesEveryColumnUnderItsOwnName) {
    auto window = Open();
    // Worked example: " FULL/NAME " is trimmed to "FULL/NAME" and then becomes "FULL_NAME". The
    // source cell still shows the untrimmed text.
    ASSERT_EQ(window->grid->rowCount(), 3);
    EXPECT_EQ(window->FieldView().GetCellText(1, fmcSource), " FULL/NAME ");
    EXPECT_EQ((Names{window->Field(0), window->Field(1), window->Field(2)}),
              (Names{"ID", "FULL_NAME", "NOTE"}));
    EXPECT_TRUE(window->Ticked(0) && window->Ticked(1) && window->Ticked(2));
    EXPECT_EQ(window->FieldView().FieldItems(), (Names{"ID", "who"}));
    EXPECT_EQ(window->FieldCombo(2)->count(), 2);
    EXPECT_EQ(window->FieldView().GetCellText(0, fmcNullIf), "NULL");
    EXPECT_TRUE(window->grid->isColumnHidden(fmcDateFormat));
    EXPECT_EQ(window->grid->horizontalHeaderItem(fmcSource)->text(), "Source Column")
        << "a table or query column, never a file";
    // The proposal is saved at once: the source's columns under their fields.
    EXPECT_EQ(window->changes, 1);
    EXPECT_EQ(dest_->FieldNames, (Names{"ID", "FULL_NAME", "NOTE"}));
}

TEST_F(FieldMapPage, UntickingAColumnAndRenamingAFieldReachTheItemsOptions) {
    auto window = Open();
    window->Tick(1, false);
    EXPECT_EQ(window->changes, 2);
    // The existing text is selected first, so the typed "key" replaces the name of row 0 instead
    // of being appended to it.
    QLineEdit* edit = window->FieldCombo(0)->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "key");
    window->controller.SaveSessionOptions();
    // Only ticked rows are saved. Row 1 is dropped, so the columns are ID and NOTE at indexes 0
    // and 2, and the fields are "key" and "NOTE".
    EXPECT_TRUE(source_.MapColumns);
    EXPECT_EQ(source_.SelectedColumnNames, (Names{"ID", "NOTE"}));
    EXPECT_EQ(source_.SelectedColumnIndexes, (Names{"0", "2"}));
    EXPECT_EQ(dest_->FieldNames, (Names{"key", "NOTE"}));
    EXPECT_EQ(dest_->GetNullIfText(1), "NULL");
}

TEST_F(FieldMapPage, SelectNoneAndSelectAllTickEveryRowAndReportTheChange) {
    auto window = Open();
    window->Click(common_controls::btnSelectNone);
    EXPECT_FALSE(window->Ticked(0) || window->Ticked(1) || window->Ticked(2));
    // Select None counts as one change, not one per row: the count goes from 1 to 2 and later from
    // 2 to 3.
    EXPECT_EQ(window->changes, 2);
    EXPECT_EQ(dest_->GetFieldCount(), 0);
    window->Click(common_controls::btnSelectAll);
    EXPECT_TRUE(window->Ticked(0) && window->Ticked(1) && window->Ticked(2));
    EXPECT_EQ(window->changes, 3);
    EXPECT_EQ(dest_->GetFieldCount(), 3);
}

// Each refusal names the row and selects it, and the page is not left.
TEST_F(FieldMapPage, ValidationRefusesWithTheRowsMessage) {
    struct Case {
        const char* name;
        std::vector<bool> ticked;
        Names fields;
        std::string message;
        int selectedRow;
    };
    // Rows in messages are numbered from 1, so row index 1 reads "#2". A name repeated only on an
    // unticked row is accepted.
    const std::vector<Case> cases = {
        {"none ticked", {false, false, false}, {"a", "b", "c"}, "please select table fields.", -1},
        {"unnamed", {true, true, false}, {"a", "", ""}, "please config field #2", 1},
        {"twice",
         {true, true, true},
         {"a", "a", "c"},
         "field #2 should not same as field #1 please change it.",
         1},
        {"unticked twice", {true, false, true}, {"a", "a", "c"}, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Open();
        for (int row = 0; row < 3; ++row) {
            window->Tick(row, c.ticked[row]);
            window->FieldView().SetFieldName(row, c.fields[row]);
        }
        // The selection is cleared first, so any selected row afterwards must come from Validate.
        window->grid->clearSelection();
        messages_.clear();
        EXPECT_EQ(window->controller.Validate(), c.message.empty());
        EXPECT_EQ(messages_, c.message.empty() ? Names{} : Names{c.message});
        QList<QTableWidgetItem*> selected = window->grid->selectedItems();
        EXPECT_EQ(selected.isEmpty() ? -1 : selected.front()->row(), c.selectedRow);
    }
}

// In "Map Fields" a name must be one of the collection's fields; when the
// collection has one field per column the rows without a match take them in order.
TEST_F(FieldMapPage, PickListTakesTheCollectionsFieldsInOrderWhenNoNameMatches) {
    // This collection has three fields besides _id, one per column. ID matches row 0 by name, and
    // rows 1 and 2 take who and what in order.
    database_->Insert("pick", "{\"_id\": 2, \"ID\": 2, \"who\": \"y\", \"what\": \"z\"}");
    dest_->Collection = "pick";
    dest_->Refresh();
    auto window = Open(TFieldNameKind::PickList);
    EXPECT_EQ((Names{window->Field(0), window->Field(1), window->Field(2)}),
              (Names{"ID", "who", "what"}));
    EXPECT_EQ(window->grid->horizontalHeaderItem(fmcField)->text(), "Destination Field");
    EXPECT_TRUE(window->grid->isColumnHidden(fmcNullIf));

    // With the last field removed, the list has two fields for three rows. DestChanged proposes
    // again without a Refresh, and the unmatched rows are left blank.
    dest_->CollectionFields.pop_back();
    window->controller.DestChanged();
    EXPECT_EQ((Names{window->Field(0), window->Field(1), window->Field(2)}), (Names{"ID", "", ""}));
}

// A collection still to be created has no fields: "Map Fields" offers the
// table's columns and starts from every column under its own name.
TEST_F(FieldMapPage, PickListOfACollectionToBeCreatedOffersTheColumns) {
    dest_->Collection = "not_there_yet";
    dest_->Refresh();
    ASSERT_TRUE(dest_->CollectionFields.empty());
    auto window = Open(TFieldNameKind::PickList);
    // The collection has no fields, so the pick list offers the trimmed column names with the
    // slash kept, unlike the Combo kind, which turns it into an underscore.
    EXPECT_EQ(window->FieldView().FieldItems(), (Names{"ID", "FULL/NAME", "NOTE"}));
    EXPECT_EQ((Names{window->Field(0), window->Field(1), window->Field(2)}),
              (Names{"ID", "FULL/NAME", "NOTE"}));
    EXPECT_TRUE(window->Ticked(0) && window->Ticked(1) && window->Ticked(2));
    EXPECT_TRUE(window->controller.Validate()) << ::testing::PrintToString(messages_);
}

TEST_F(FieldMapPage, ASavedMapIsLoadedBackIntoAFreshPage) {
    {
        // The inner scope destroys the first window before the fresh one is built over the same
        // options.
        auto window = Open();
        window->Tick(0, false);
        window->FieldView().SetFieldName(2, "remark");
        window->controller.SaveSessionOptions();
    }
    FieldMapWindow window(source_, *dest_, TFieldNameKind::Combo);
    window.controller.LoadSessionOptions();
    EXPECT_EQ(window.changes, 0);
    ASSERT_EQ(window.grid->rowCount(), 3);
    EXPECT_EQ((std::vector<bool>{window.Ticked(0), window.Ticked(1), window.Ticked(2)}),
              (std::vector<bool>{false, true, true}));
    EXPECT_EQ((Names{window.Field(0), window.Field(1), window.Field(2)}),
              (Names{"", "FULL_NAME", "remark"}));
}

TEST_F(FieldMapPage, TheMapTextIsWrittenAndReadRowByRow) {
    auto window = Open();
    window->Tick(2, false);
    // Rows are joined by '|' and parts by ';'. The first part is -1 for a ticked row and 0 for an
    // unticked one, followed by the untrimmed column, the field, an empty part and 0. An unticked
    // row still keeps its field name here.
    EXPECT_EQ(window->controller.GetMapText(),
              "-1;ID;ID;;0|-1; FULL/NAME ;FULL_NAME;;0|0;NOTE;NOTE;;0");
    // SetMapText replaces every row. The second row has only three parts, and parsing it yields an
    // empty fourth part and false for the fifth.
    window->controller.SetMapText("0;ID;who;;0|-1;NOTE;ID");
    ASSERT_EQ(window->grid->rowCount(), 2);
    EXPECT_EQ(ParseFieldMap(window->controller.GetMapText()),
              (std::vector<TFieldMapEntry>{{false, "ID", "who", "", false},
                                           {true, "NOTE", "ID", "", false}}));
}

// The fields mapper of the item map drives the dialog: a table without a
// stored map gets a fresh proposal, "OK" stores what the user left in the
// grid under the table's name, "Cancel" stores nothing, and a stored map is
// what the dialog shows next time.
TEST_F(FieldMapPage, MapFieldsDialogStoresItsMapOnOkOnly) {
    // The mapper keeps the maps by table name in maps and opens the dialog on the fixture's source
    // and collection.
    TMapFieldsDlg dialog;
    TNameValueList maps;
    TFieldsMapper mapper(dialog, maps);
    mapper.SetOptions(&source_, dest_.get());
    auto answer = [&dialog](bool ok, bool untickFirst) {
        // The click is queued with a zero timer, so it runs once ConfigFields has the dialog open
        // and is processing events.
        QTimer::singleShot(0, &dialog, [&dialog, ok, untickFirst] {
            auto* grid = dialog.findChild<QTableWidget*>(common_controls::grdFields);
            if (untickFirst) grid->item(0, fmcInclude)->setCheckState(Qt::Unchecked);
            QTest::mouseClick(dialog.findChild<QPushButton*>(ok ? common_controls::btnOK
                                                                : common_controls::btnCancel),
                              Qt::LeftButton);
        });
    };
    answer(false, true);
    EXPECT_FALSE(mapper.ConfigFields("EMP"));
    EXPECT_EQ(maps.Count(), 0u);

    answer(true, true);
    EXPECT_TRUE(mapper.ConfigFields("EMP"));
    // The proposal offers staff's fields, so only ID finds a match. The OK stores the grid with
    // row 0 unticked.
    EXPECT_EQ(maps.Value("EMP"), "0;ID;ID;;0|-1; FULL/NAME ;;;0|-1;NOTE;;;0");

    answer(true, false);
    EXPECT_TRUE(mapper.ConfigFields("EMP"));
    // Nothing is unticked this time, yet row 0 is still stored unticked, because the dialog opened
    // on the stored map rather than a fresh proposal.
    EXPECT_EQ(maps.Value("EMP"), "0;ID;ID;;0|-1; FULL/NAME ;;;0|-1;NOTE;;;0");
}

}  // namespace
}  // namespace quarlen
