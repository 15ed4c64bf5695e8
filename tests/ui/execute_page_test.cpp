// The run page: a real run of an in-memory table into a MongoDB peer, drawn
// into a progress bar, labels and a memo, and stopped from the window while
// the row loop runs.
#include "ui/execute_page.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "dest/collection_dest_options.h"
#include "dest/dest_registration.h"
#include "support/memory_session.h"
#include "support/mongo_collection_peer.h"
#include "ui/execute_control_names.h"

namespace quarlen {
namespace {

using test::TMemoryCatalogue;

class RunPage : public testing::Test {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds().front());
        // GTEST_SKIP inside SetUp returns from SetUp at once. The database, the factory role and
        // the window are then never built, and the test body does not run.
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        database_ = test::FreshCollectionName("runpage");
        app_ = std::make_unique<test::PeerApplication>(peer, database_);
        reader_ = std::make_unique<test::PeerDatabase>(peer, database_);
        RegisterDestClasses();
        // The "DestOptions" role of the "MongoCollection" destination is given the
        // MongoCollectionDestOptions class, which is the class NewSession's dynamic_cast expects.
        // A different class there would make the cast throw std::bad_cast.
        factory_.AddDestRole("MongoCollection", "DestOptions", "MongoCollectionDestOptions");
        BuildWindow();
    }
    void TearDown() override {
        // The stop test reads the display name to see the title change, so each test ends with it
        // cleared.
        QGuiApplication::setApplicationDisplayName(QString());
        // The reader is dropped before the application built on the same peer and database.
        reader_.reset();
        app_.reset();
    }

    void BuildWindow() {
        // Each control below carries the name the run page's package looks for, so BindControls
        // finds it.
        form_.setObjectName("OutputDlg");
        bar_ = Add<QProgressBar>(execute_controls::pbConvert);
        message_ = Add<QLabel>(execute_controls::lblMessage);
        Add<QLabel>(execute_controls::lblNotify);
        percent_ = Add<QLabel>(execute_controls::lblPercent);
        memo_ = Add<QPlainTextEdit>(execute_controls::memOutput);
        Add<QPushButton>(execute_controls::btnView);
        stop_ = Add<QPushButton>(execute_controls::btnStop);
        form_.show();
        // Controls are bound into the package before InitUI hands the package to the controller.
        package_.BindControls(&form_);
        controller_.InitUI(&package_);
        // The memory table needs no Oracle connection.
        controller_.CheckSourceConnection = [] { return true; };
        // The stop button reaches the controller the same way a user's click would, through the
        // clicked signal.
        QObject::connect(stop_, &QPushButton::clicked, [this] { controller_.Stop(); });
        // Every value the bar takes is kept. The first test uses them to check that the bar moved
        // during the run and never went backwards.
        QObject::connect(bar_, &QProgressBar::valueChanged,
                         [this](int value) { positions_.push_back(value); });
    }
    template <typename T>
    T* Add(const char* name) {
        // Each control is parented to form_, so the form deletes it. The fixture's raw pointers
        // are never freed on their own.
        auto* control = new T(&form_);
        control->setObjectName(name);
        return control;
    }
    // A session of `rows` numbered rows into a fresh collection.
    void NewSession(int rows) {
        // The numbered table is written into the scratch directory, which is where the memory
        // session reads NUMS from.
        TMemoryCatalogue::AddNumberedTable("NUMS", rows, scratch_.Path());
        session_ = test::NewMemorySession(factory_, "TableToMongoCollection", "NUMS");
        auto& dest =
            dynamic_cast<TMongoCollectionDestOptions&>(session_->DestSetOptions().DestOptions());
        dest.Collection = "nums";
        dest.FieldNames = {"id", "name"};
        // The controller keeps only the raw pointer, so session_ must outlive every Execute call.
        controller_.SetSession(session_.get());
    }

    test::ScopedRunState runState_;
    test::ScratchDir scratch_;
    std::string database_;
    std::unique_ptr<test::PeerApplication> app_;
    std::unique_ptr<test::PeerDatabase> reader_;
    test::TMemorySessionObjectFactory factory_;
    std::unique_ptr<TConvertSession> session_;
    // form_ is declared before package_ and controller_, so those two are destroyed before the
    // widgets they point into. session_ is likewise declared before controller_, so the session
    // outlives the controller.
    QWidget form_;
    QProgressBar* bar_ = nullptr;
    QLabel *message_ = nullptr, *percent_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* stop_ = nullptr;
    TConvertExecuteUIPackage package_;
    TConvertSessionExecuteController controller_;
    std::vector<int> positions_;
};

TEST_F(RunPage, ARunFillsTheCollectionWhileTheProgressBarMoves) {
    NewSession(400);
    ASSERT_TRUE(controller_.Execute());
    EXPECT_EQ(400, reader_->Count("nums")) << memo_->toPlainText().toStdString();
    // Three or more recorded values show the bar was redrawn while rows were being written, not
    // just set once at the end.
    ASSERT_GE(positions_.size(), 3u) << "the bar moved during the run, not only at its end";
    // is_sorted checks for a non-decreasing sequence, so repeated values pass but any step back
    // fails.
    EXPECT_TRUE(std::is_sorted(positions_.begin(), positions_.end()));
    EXPECT_EQ(bar_->maximum(), bar_->value());
    EXPECT_EQ("100 %", percent_->text().toStdString());
    EXPECT_TRUE(message_->text().startsWith("400 records")) << message_->text().toStdString();
    EXPECT_TRUE(memo_->toPlainText().contains("Start Convert"));
    // The item's account, as the run log has it: the server acknowledged every row.
    EXPECT_TRUE(memo_->toPlainText().contains(
        ": read 400, acknowledged 400, rejected 0, unknown 0\n"))
        << memo_->toPlainText().toStdString();
    // Execute returns only after the run is over, so the controller no longer reports running.
    EXPECT_FALSE(controller_.Running());
}

TEST_F(RunPage, StopClickedDuringTheRunEndsTheRowLoop) {
    NewSession(3000);
    const QString title = QGuiApplication::applicationDisplayName();
    bool clicked = false;
    QString stopping;
    QObject::connect(bar_, &QProgressBar::valueChanged, [&](int value) {
        // Only the first nonzero value schedules a click, and it does so once. A bar reset to zero
        // at the start does not count as progress.
        if (clicked || value == 0) return;
        clicked = true;
        // A click that reaches the window while the row loop runs.
        QTimer::singleShot(0, stop_, [this, &stopping] {
            stop_->click();
            // The title is read right after the click, while the run is still stopping.
            stopping = QGuiApplication::applicationDisplayName();
        });
    });
    controller_.Execute();
    ASSERT_TRUE(clicked);
    // A count strictly between 0 and 3000 shows that rows were written before the stop and that
    // the stop cut the row loop short.
    long long written = reader_->Count("nums");
    EXPECT_GT(written, 0);
    EXPECT_LT(written, 3000);
    // The title says so while the run stops, and is the program's again after it.
    EXPECT_EQ("QuarlenConvert Stop", stopping.toStdString());
    EXPECT_EQ(title, QGuiApplication::applicationDisplayName());
}

TEST_F(RunPage, ALostSourceConnectionRunsNothing) {
    NewSession(10);
    memo_->setPlainText("earlier run");
    // A failing source check makes Execute return false before anything is written. The memo keeps
    // the earlier run's text rather than being cleared.
    controller_.CheckSourceConnection = [] { return false; };
    EXPECT_FALSE(controller_.Execute());
    EXPECT_EQ(0, reader_->Count("nums"));
    EXPECT_EQ("earlier run", memo_->toPlainText().toStdString());
}

}  // namespace
}  // namespace quarlen

namespace quarlen {
namespace {

// Many tables into one collection: the item progress bar counts the tables.
TEST_F(RunPage, TheItemProgressBarCountsTheTablesOfAManyTableRun) {
    // The many-item package requires the batch bar and the three batch labels, so they are added
    // to the fixture's window before binding.
    for (const char* name : {execute_controls::pbBatch}) Add<QProgressBar>(name);
    for (const char* name : {execute_controls::lblBatchMessage, execute_controls::lblBatchNotify,
                             execute_controls::lblBatchPercent})
        Add<QLabel>(name);
    for (const char* table : {"T1", "T2"}) {
        TMemoryCatalogue::AddNumberedTable(table, 5, scratch_.Path());
        // SetTables lists T1 and T2 as the tables the set session converts.
        TMemoryCatalogue::SetTables().push_back(table);
    }
    auto session = test::NewMemorySession(factory_, "TableSetToMongoCollection");
    auto& dest =
        dynamic_cast<TMongoCollectionDestOptions&>(session->DestSetOptions().DestOptions());
    dest.Collection = "both";
    dest.FieldNames = {"id", "name"};
    // A local package and controller are bound to the same form, while the fixture's single-item
    // controller stays bound to it as well.
    TNItemConvertExecuteUIPackage package;
    package.BindControls(&form_);
    TNItemConvertSessionExecuteController controller;
    controller.SetSession(session.get());
    controller.InitUI(&package);
    controller.CheckSourceConnection = [] { return true; };
    ASSERT_TRUE(controller.Execute());
    // Both tables go into one collection: 2 tables × 5 rows = 10 documents.
    EXPECT_EQ(10, reader_->Count("both")) << memo_->toPlainText().toStdString();
    auto* batchBar = form_.findChild<QProgressBar*>(execute_controls::pbBatch);
    // The batch bar counts tables, not rows. Its maximum is 2 for T1 and T2, and its value reaches
    // 2 once both are done.
    EXPECT_EQ(2, batchBar->maximum());
    EXPECT_EQ(2, batchBar->value());
}

}  // namespace
}  // namespace quarlen
