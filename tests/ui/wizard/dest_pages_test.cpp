// The target pages over a MongoDB test peer: the one-collection page offers
// the database's collections, proposes the chosen table's name once and
// reads that collection's fields, saves and loads the collection and load
// type, and refuses an empty name; the collection-per-table page lists the
// collections and keeps the import type.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "base/rtti_util.h"
#include "dest/collection_dest_options.h"
#include "session/session_object_factory.h"
#include "support/mongo_collection_peer.h"
#include "support/session_fakes.h"
#include "ui/ui_messages.h"
#include "ui/wizard/dest/dest_control_names.h"
#include "ui/wizard/dest/dest_controllers.h"
#include "ui/wizard/dest/dest_dlgs.h"
#include "ui/wizard/dest/radio_group.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;

// A database on the peer with the collections EMP and DEPT, the application
// logged on to it, and the target page of the kind built as the wizard builds it.
class DestPageTest : public ::testing::Test {
protected:
    // Every test gets a fresh database holding only EMP and DEPT, and when the shared writer peer
    // is unavailable the test is skipped. Because GTEST_SKIP only returns from this SetUp, the
    // subclasses check IsSkipped before building a page. Messages shown to the user are collected
    // in messages_, and the source table is set to EMP so that SourceChanged has a table to
    // propose.
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds().front());
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        const std::string database = test::FreshCollectionName("destpage");
        data_ = std::make_unique<test::PeerDatabase>(peer, database);
        data_->Insert("EMP", R"({"EMPNO": 1, "ENAME": "SMITH"})");
        data_->Insert("DEPT", R"({"DEPTNO": 10})");
        app_ = std::make_unique<test::PeerApplication>(peer, database);
        RegisterWizardClasses();
        // The handler captures this, so TearDown resets it to an empty handler before the fixture
        // goes away.
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
        Source().SourceTable = "EMP";
    }
    // The handler is cleared here, and so is the query opener, whose lambda in
    // ViewDataQueriesTheCollection refers to a local string. Then the controller, the package it
    // was initialised with and the application are released in that order.
    void TearDown() override {
        SetUIMessageHandler({});
        SetMongoQueryOpener({});
        controller_.reset();
        package_.reset();
        app_.reset();
    }

    // The package and the controller are both created by the factory from the kind's type options.
    // The package binds to the window's controls before InitUI, and the model and source set are
    // attached before it too, so InitUI works on a complete setup. Each OnChange adds one to
    // changes_, which the tests use to see whether a step announced a change.
    void Build(const std::string& kind, TDestSetOptions& model, TWizardDlg& window) {
        TConvertSessionObjectFactory& factory = *CurrentSessionObjectFactory();
        const TConvertTypeOptions type = TConvertTypeOptions::FromKind(kind);
        package_ = TRttiUtil::CastOwned<TPartUIPackage>(
            factory.NewByShape("NewDestAreaUIPackage", type), "TPartUIPackage");
        // Only a package that implements IConvertTypeAware is given the type options; any other
        // package is used as the factory made it.
        if (auto* aware = dynamic_cast<IConvertTypeAware*>(package_.get()))
            aware->SetConvertTypeOptions(type);
        package_->BindControls(&window);
        controller_ = TRttiUtil::CastOwned<TDestSetController>(
            factory.NewByShape("NewDestSetController", type), "TDestSetController");
        controller_->SetConvertTypeOptions(type);
        controller_->OnChange = [this](QObject*) { ++changes_; };
        controller_->SetModel(&model);
        controller_->SetSourceSetOptions(&sourceSet_);
        controller_->InitUI(package_.get());
        window.show();
    }

    std::unique_ptr<test::PeerDatabase> data_;
    std::unique_ptr<test::PeerApplication> app_;
    // The cast cannot fail, because sourceSet_ is constructed with a FakeTableSourceOptions.
    test::FakeTableSourceOptions& Source() {
        return dynamic_cast<test::FakeTableSourceOptions&>(sourceSet_.SourceOptions());
    }

    T1ItemSourceSetOptions sourceSet_{std::make_unique<test::FakeTableSourceOptions>()};
    std::unique_ptr<TPartUIPackage> package_;
    std::unique_ptr<TDestSetController> controller_;
    Names messages_;
    int changes_ = 0;
};

class CollectionPageTest : public DestPageTest {
protected:
    void SetUp() override {
        DestPageTest::SetUp();
        // When the base SetUp skipped, model_ stays null and no page is built.
        if (IsSkipped()) return;
        model_ = std::make_unique<T1ItemDestSetOptions>(
            "MongoCollection", std::make_unique<TMongoCollectionDestOptions>());
        Build("TableToMongoCollection", *model_, window_);
    }
    TMongoCollectionDestOptions& Dest() {
        return dynamic_cast<TMongoCollectionDestOptions&>(model_->DestOptions());
    }
    QComboBox& Collection() {
        return *window_.findChild<QComboBox*>(dest_controls::cbbDestCollection);
    }
    QComboBox& LoadType() { return *window_.findChild<QComboBox*>(dest_controls::cbbLoadType); }

    TSetMongoCollectionDlg window_;
    std::unique_ptr<T1ItemDestSetOptions> model_;
};

// The items are sorted before comparing, so the order the peer lists collections in does not
// matter. Building the page alone selects nothing and announces no change.
TEST_F(CollectionPageTest, OffersTheCollectionsOfTheDatabase) {
    Names names;
    for (int i = 0; i < Collection().count(); ++i)
        names.push_back(Collection().itemText(i).toStdString());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((Names{"DEPT", "EMP"}), names);
    EXPECT_EQ("", Collection().currentText());
    EXPECT_EQ(0, changes_);
}

// With SourceTable EMP, SourceChanged fills in EMP, counts exactly one change and reads the
// collection's fields. These include _id, which MongoDB adds to every inserted document.
TEST_F(CollectionPageTest, AChosenTableProposesItsCollectionOnceAndReadsItsFields) {
    controller_->SourceChanged();
    EXPECT_EQ("EMP", Collection().currentText());
    EXPECT_EQ(1, changes_);
    EXPECT_EQ("EMP", Dest().Collection);
    Names fields = Dest().CollectionFields;
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ((Names{"EMPNO", "ENAME", "_id"}), fields);
    // The user's own name stays until the source changes again.
    Collection().setFocus();
    // Selecting all first makes the typed keys replace the proposed name instead of appending to
    // it.
    Collection().lineEdit()->selectAll();
    QTest::keyClicks(Collection().lineEdit(), "STAFF");
    EXPECT_EQ("STAFF", Dest().Collection);
    // Once the table is empty, the next SourceChanged clears the proposed name, replacing what the
    // user typed.
    Source().SourceTable = "";
    controller_->SourceChanged();
    EXPECT_EQ("", Collection().currentText());
}

TEST_F(CollectionPageTest, TheLoadTypeIsSavedAndBothLoadWithoutAnnouncing) {
    // Index 1 of the load type list is expected to map to "Replace" in the model.
    LoadType().setCurrentIndex(1);
    EXPECT_EQ("Replace", Dest().LoadType);
    // The count is taken after the index change, so the final check only covers
    // LoadSessionOptions, which must not announce anything.
    const int changes = changes_;
    Dest().Collection = "DEPT";
    Dest().LoadType = "Append";
    controller_->LoadSessionOptions();
    EXPECT_EQ("DEPT", Collection().currentText());
    EXPECT_EQ("Append", LoadType().currentText());
    EXPECT_EQ(changes, changes_);
}

TEST_F(CollectionPageTest, NextIsRefusedWithoutACollectionName) {
    // A name of spaces only is refused like an empty one, with exactly one message.
    Collection().setCurrentText("   ");
    EXPECT_FALSE(controller_->Validate());
    EXPECT_EQ((Names{"Input collection name"}), messages_);
    Collection().setCurrentText("EMP");
    EXPECT_TRUE(controller_->Validate());
}

TEST_F(CollectionPageTest, ViewDataQueriesTheCollection) {
    std::string query;
    SetMongoQueryOpener([&](const std::string& text) { query = text; });
    // SourceChanged comes first so the collection is EMP, giving the query db.EMP.find().
    controller_->SourceChanged();
    controller_->ViewData();
    EXPECT_EQ("db.EMP.find()", query);
}

class CollectionListPageTest : public DestPageTest {
protected:
    void SetUp() override {
        DestPageTest::SetUp();
        if (IsSkipped()) return;
        model_ = std::make_unique<TNItemDestSetOptions>(
            "MongoCollection", std::make_unique<TMongoCollectionDestOptions>(),
            std::make_unique<TMongoCollectionsContainOptions>());
        Build("TableSetToMongoCollectionSet", *model_, window_);
    }
    TMongoCollectionsContainOptions& Container() {
        return dynamic_cast<TMongoCollectionsContainOptions&>(model_->Container());
    }
    TRadioGroup& ImportType() {
        return *window_.findChild<TRadioGroup*>(dest_controls::rgConvertType);
    }

    TDestMongoCollectionListDlg window_;
    std::unique_ptr<TNItemDestSetOptions> model_;
};

// The grid's first column holds the collection names, compared sorted. Saving without touching the
// radio group stores the default "Replace"; SetText("Append") followed by a save stores "Append".
// Loading puts the model's value back into the group, and none of these steps raises OnChange.
TEST_F(CollectionListPageTest, ListsTheCollectionsAndKeepsTheImportType) {
    auto* grid = window_.findChild<QTableWidget*>(dest_controls::grdCollectionList);
    Names names;
    for (int row = 0; row < grid->rowCount(); ++row)
        names.push_back(grid->item(row, 0)->text().toStdString());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((Names{"DEPT", "EMP"}), names);
    controller_->SaveSessionOptions();
    EXPECT_EQ("Replace", Container().LoadType);
    ImportType().SetText("Append");
    controller_->SaveSessionOptions();
    EXPECT_EQ("Append", Container().LoadType);
    // The model is changed directly so that LoadSessionOptions has a value different from the
    // group's current "Append" to show.
    Container().LoadType = "Replace";
    controller_->LoadSessionOptions();
    EXPECT_EQ("Replace", ImportType().Text().toStdString());
    EXPECT_EQ(0, changes_);
}

}  // namespace
}  // namespace quarlen
