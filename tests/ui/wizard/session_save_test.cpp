// Saving a wizard's session from its run page, as a user: under a bare name
// with blanks (into the documents folder, then first in the start dialog's
// recent list), the question when closing a changed session (No, Yes then
// cancel, Yes then save: the wizard closes in every case), a blank session
// closing without the question, and "Save && Make Batch File" opening the
// batch-file dialog only for a session file that exists.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "../screenshot_windows.h"
#include "../window_helpers.h"
#include "app/application.h"
#include "dest/dest_registration.h"
#include "support/crontab_stand_in.h"
#include "support/mongo_collection_peer.h"
#include "support/oracle_source_fixture.h"
#include "support/scoped_config_home.h"
#include "support/test_env.h"
#include "ui/batch_file_dlg.h"
#include "ui/common_control_names.h"
#include "ui/execute_control_names.h"
#include "ui/gui_application.h"
#include "ui/main/main_control_names.h"
#include "ui/main/start_task_dlg.h"
#include "ui/session_file_control_names.h"
#include "ui/session_save_dlg.h"
#include "ui/wizard/convert_wizard.h"
#include "ui/wizard/source/source_control_names.h"
#include "ui/wizard/wizard_control_names.h"
#include "ui/wizard/wizard_registration.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using test::Control;
using test::WhenShown;

bool AnyVisible(const TConvertWizard& wizard) {
    for (TWizardDlg* window : wizard.Windows())
        if (window->isVisible()) return true;
    return false;
}

// A one-table wizard on its run page after copying DEPT, with the documents
// folder and the per-user store in scratch folders.
class SessionSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MongoPeer& peer = test::SharedMongoPeer(test::WriterPeerKinds().front());
        if (!peer.Available()) GTEST_SKIP() << peer.Missing();
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) oldDocuments_ = old;
        ::setenv("XDG_DOCUMENTS_DIR", (documents_ / "Documents").c_str(), 1);
        app_ = std::make_unique<test::PeerApplication>(peer, test::FreshCollectionName("save"));
        db_.oracle.Logon(app_->App().DBObjectFactory()->GetConnection());
        RegisterDestClasses();
        RegisterWizardClasses();
        wizard_ = std::make_unique<T1To1Wizard>(TConvertTypeOptions::FromKind(kKind));
        wizard_->Start();
    }
    void TearDown() override {
        wizard_.reset();
        app_.reset();
        if (oldDocuments_)
            ::setenv("XDG_DOCUMENTS_DIR", oldDocuments_->c_str(), 1);
        else
            ::unsetenv("XDG_DOCUMENTS_DIR");
    }

    void ToRunPage() {
        auto* tables = Control<QComboBox>(wizard_->SourceWindow(), source_controls::cbbSourceTable);
        tables->setCurrentIndex(tables->findText("DEPT"));
        test::Press(wizard_->SourceWindow(), wizard_controls::btnNext);
        test::Press(wizard_->DestWindow(), wizard_controls::btnNext);
        test::Press(wizard_->SummaryWindow(), wizard_controls::btnNext);
        ASSERT_TRUE(wizard_->ConvertWindow().isVisible());
    }
    // The save dialog, when it is shown: type the name, then press the button.
    static void AnswerSaveDialog(const std::string& typed, const char* button) {
        WhenShown<TSessionSaveDlg>([typed, button](TSessionSaveDlg& dialog) {
            test::SetEditText(dialog, session_file_controls::edtSessionFile, typed);
            test::Press(dialog, button);
        });
    }
    fs::path InDocuments(const std::string& name) const {
        return documents_ / "Documents" / "Quarlen" / name;
    }

    static constexpr const char* kKind = "TableToMongoCollection";
    test::ScopedConfigHome home_;
    test::ScratchDir documents_;
    std::optional<std::string> oldDocuments_;
    test::OracleSourceFixture db_;
    std::unique_ptr<test::PeerApplication> app_;
    std::unique_ptr<T1To1Wizard> wizard_;
    test::UserAnswers user_;
};

TEST_F(SessionSaveTest, ABareNameWithBlanksIsSavedInDocumentsAndListedFirstOnStart) {
    TMruList("TableToCollectionSessions").Add("/s/older.uld");
    ToRunPage();
    AnswerSaveDialog("dept to mongo", common_controls::btnOK);
    test::Press(wizard_->ConvertWindow(), execute_controls::btnSaveSession);
    const fs::path file = InDocuments("dept_to_mongo.uld");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(std::string::npos, test::ReadFileBytes(file).find("DEPT"));
    EXPECT_TRUE(user_.Messages.empty()) << ::testing::PrintToString(user_.Messages);

    Names recent;
    WhenShown<TStartTaskDlg>([&recent](TStartTaskDlg& dialog) {
        for (QAction* item : Control<QToolButton>(dialog, main_controls::btnSessionTable)->menu()->actions())
            recent.push_back(item->text().toStdString());
        test::Press(dialog, common_controls::btnClose);
    });
    ShowStartTaskDialog({}, nullptr);
    EXPECT_EQ((Names{file.string(), "/s/older.uld"}), recent);

    // Saved and unchanged: closing asks nothing.
    user_.Answer = false;
    test::Press(wizard_->ConvertWindow(), common_controls::btnClose);
    EXPECT_TRUE(user_.Questions.empty());
    EXPECT_FALSE(AnyVisible(*wizard_));
}

TEST_F(SessionSaveTest, ClosingAChangedSessionAsksAndClosesWhateverTheAnswer) {
    struct Case {
        bool yes;
        const char* saveButton;  // null: the save dialog is not expected
        bool saved;
    };
    const Case cases[] = {
        {false, nullptr, false},
        {true, common_controls::btnCancel, false},
        {true, common_controls::btnOK, true},
    };
    ToRunPage();
    const std::string question = "Save changed session now?\r\n" + wizard_->Session().GetCaption();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saveButton ? c.saveButton : "No");
        user_.Questions.clear();
        user_.Answer = c.yes;
        if (c.saveButton) AnswerSaveDialog("closing", c.saveButton);
        wizard_->ConvertWindow().show();
        test::Press(wizard_->ConvertWindow(), common_controls::btnClose);
        EXPECT_EQ(Names{question}, user_.Questions);
        EXPECT_FALSE(AnyVisible(*wizard_));
        EXPECT_EQ(c.saved, fs::exists(InDocuments("closing.uld")));
    }
}

TEST_F(SessionSaveTest, ABlankSessionClosesWithoutTheQuestion) {
    user_.Answer = false;
    test::Press(wizard_->ConvertWindow(), common_controls::btnClose);
    EXPECT_TRUE(user_.Questions.empty());
    EXPECT_FALSE(AnyVisible(*wizard_));
}

// Every batch-file dialog shown while the object lives: its three file
// names as shown; each is cancelled.
class BatchDialogWatcher {
public:
    BatchDialogWatcher() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = test::VisibleWindow<TLogonBatchFileCreateDlg>();
            if (!dialog) return;
            Names names;
            for (const char* edit :
                 {session_file_controls::edtSessionFile, common_controls::edtLogFile,
                  session_file_controls::edtBatchFile})
                names.push_back(Control<QLineEdit>(*dialog, edit)->text().toStdString());
            Shown.push_back(names);
            test::Press(*dialog, common_controls::btnCancel);
        });
        timer_.start(5);
    }
    std::vector<Names> Shown;

private:
    QTimer timer_;
};

TEST_F(SessionSaveTest, TheBatchButtonOpensTheBatchDialogOnlyForASavedFile) {
    test::CrontabStandIn crontab;
    BatchDialogWatcher batchDialogs;
    ToRunPage();
    // A name that cannot be created keeps the save dialog open; cancelling it
    // saves nothing and opens no batch dialog.
    bool stillOpen = false;
    WhenShown<TSessionSaveDlg>([&stillOpen](TSessionSaveDlg& dialog) {
        test::SetEditText(dialog, session_file_controls::edtSessionFile, "/no/such/folder/dept");
        test::Press(dialog, session_file_controls::btnSaveAndMakeBatch);
        stillOpen = dialog.isVisible();
        test::Press(dialog, common_controls::btnCancel);
    });
    test::Press(wizard_->ConvertWindow(), execute_controls::btnSaveSession);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(1u, user_.Messages.size());
    EXPECT_EQ(0u,
              user_.Messages[0].find("Can not create Session file \"/no/such/folder/dept.uld\": "))
        << user_.Messages[0];
    EXPECT_TRUE(batchDialogs.Shown.empty());

    // "OK" saves without the batch dialog; the batch button saves, then opens it.
    AnswerSaveDialog("dept plain", common_controls::btnOK);
    test::Press(wizard_->ConvertWindow(), execute_controls::btnSaveSession);
    EXPECT_TRUE(fs::exists(InDocuments("dept_plain.uld")));
    EXPECT_TRUE(batchDialogs.Shown.empty());

    AnswerSaveDialog("dept batch", session_file_controls::btnSaveAndMakeBatch);
    test::Press(wizard_->ConvertWindow(), execute_controls::btnSaveSession);
    const std::string file = InDocuments("dept_batch").string();
    ASSERT_EQ(1u, batchDialogs.Shown.size());
    EXPECT_EQ((Names{file + ".uld", file + ".log", file + ".sh"}), batchDialogs.Shown[0]);
    EXPECT_TRUE(fs::exists(file + ".uld"));
    EXPECT_FALSE(fs::exists(file + ".sh"));  // the batch dialog was cancelled
}

QUARLEN_SCREENSHOT_WINDOW("session_save_dialog", [] {
    auto* dialog = new TSessionSaveDlg;
    dialog->SetRequest({"", "Table To Collection Session(*.uld)|*.uld", "uld",
                        "Save Session (From : SCOTT.EMP  To : emp)"});
    return std::shared_ptr<QWidget>(dialog);
});

}  // namespace
}  // namespace quarlen
