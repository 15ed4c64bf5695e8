// The batch-file dialog and the task list over the user's crontab, driven as
// a user: the dialog from "new" shows empty names and masked logons while the
// session file gets the stored logons; a missing name keeps it open; "OK"
// writes the script and opens it; "Create && Schedule Task" writes the files
// before the wizard and adds a crontab line; cancelling the wizard keeps the
// files and still shows the list; the list deletes, edits and runs tasks and
// leaves foreign lines alone. crontab is a stand-in on PATH.
#include "ui/batch_file_dlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "app/application.h"
#include "dest/mongo_logon_option.h"
#include "oracle/db_logon_option.h"
#include "platform/ini_file.h"
#include "screenshot_windows.h"
#include "session/batch_file.h"
#include "support/crontab_stand_in.h"
#include "support/fake_oracle.h"
#include "support/scoped_config_home.h"
#include "support/test_env.h"
#include "ui/common_control_names.h"
#include "ui/file_name_edit.h"
#include "ui/session_file_control_names.h"
#include "ui/task_list_form.h"
#include "window_helpers.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using test::Control;
using test::WhenShown;

// The label's text when the window has a label of that name, otherwise the line edit's text.
std::string Text(const QWidget& window, const char* name) {
    if (auto* label = window.findChild<QLabel*>(name)) return label->text().toStdString();
    return Control<QLineEdit>(window, name)->text().toStdString();
}

// Fixed logons for both sides; "tiger" and "secret" are the passwords the masking checks look for.
void FillLogons(TOracleDBLogonOption& oracle, TMongoLogonOption& mongo) {
    oracle.Username = "scott";
    oracle.Password = "tiger";
    oracle.Database = "FAKEDB";
    mongo.Host = "localhost";
    mongo.Port = 27017;
    mongo.Database = "test";
    mongo.Username = "ann";
    mongo.Password = "secret";
}

// The rows of the task list as the user reads them: name and schedule.
Names Rows(const QWidget& list) {
    Names rows;
    // Column 0 is the task name and column 1 the schedule, read as "emp | 30 2 * * *".
    auto* tree = Control<QTreeWidget>(list, session_file_controls::lvTasks);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        rows.push_back(tree->topLevelItem(i)->text(0).toStdString() + " | " +
                       tree->topLevelItem(i)->text(1).toStdString());
    return rows;
}

// A crontab line of one of the program's tasks.
std::string Task(const std::string& name, const std::string& schedule,
                 const std::string& program) {
    // The form the program writes: Task("emp", "30 2 * * *", "/s/emp.sh") gives "30 2 * * *
    // '/s/emp.sh' # Quarlen task: emp\n". Tables are compared whole against such lines.
    return schedule + " '" + program + "' # Quarlen task: " + name + "\n";
}

// An environment line and a job of the user's own, which must come through every change unaltered.
const std::string kForeign = "MAILTO=ann\n15 4 * * * /usr/bin/backup # mine\n";

class BatchFileDlgTest : public ::testing::Test {
protected:
    // The opener records the script instead of opening it. The session file gets known content so
    // tests can tell whether it was rewritten.
    void SetUp() override {
        FillLogons(oracle_, mongo_);
        SetScriptOpener([this](const std::string& file) { opened_.push_back(file); });
        session_ = (scratch_ / "emp.uld").string();
        test::WriteFileBytes(session_, "[Convert]\r\nSourceTable=EMP\r\n");
    }
    // Clears the opener, whose lambda holds this fixture, before the fixture goes away.
    void TearDown() override { SetScriptOpener({}); }

    // The name the dialog proposes from the session file: emp.uld gives emp.sh in the same folder.
    std::string Script() const { return (scratch_ / "emp.sh").string(); }
    // The dialog for the session file; the test acts on it while it is shown.
    bool ExecuteForSession(std::function<void(TLogonBatchFileCreateDlg&)> action) {
        // The handler is registered before Execute, so it runs once the modal dialog is shown. The
        // result is what Execute answers: true after OK or scheduling in these tests, false after
        // Cancel.
        TLogonBatchFileCreateDlg dialog(creator_);
        dialog.SetSessionFile(session_);
        WhenShown<TLogonBatchFileCreateDlg>(std::move(action));
        return dialog.Execute();
    }

    test::ScopedConfigHome home_;
    test::CrontabStandIn crontab_;
    test::ScratchDir scratch_;
    test::UserAnswers user_;
    TOracleDBLogonOption oracle_;
    TMongoLogonOption mongo_;
    // Declared after oracle_ and mongo_, whose addresses it takes, so those members are built
    // first.
    TLogonBatchFileCreator creator_{&oracle_, &mongo_};
    std::string session_;
    Names opened_;
};

TEST_F(BatchFileDlgTest, FromNewTheNamesAreEmptyAndThePasswordsMaskedButTheFileGetsTheStoredForm) {
    // This test goes through the application's own logon options rather than the fixture's.
    TQuarlen& app = TQuarlen::GetInstance();
    // Shuts the application down at the end of the scope, even when an assertion returns early.
    struct Shutdown {
        ~Shutdown() { TQuarlen::Shutdown(); }
    } shutdown;
    FillLogons(dynamic_cast<TOracleDBLogonOption&>(*app.GetSourceLogonOption()),
               dynamic_cast<TMongoLogonOption&>(*app.GetDestLogonOption()));
    std::map<std::string, std::string> shown;
    // The texts are collected before the names are filled in, so they show what "new" starts with.
    WhenShown<TLogonBatchFileCreateDlg>([&](TLogonBatchFileCreateDlg& dialog) {
        for (const char* name :
             {session_file_controls::edtSessionFile, common_controls::edtLogFile,
              session_file_controls::edtBatchFile, session_file_controls::lblSourceDBType,
              session_file_controls::lblSourceDBOptionString, session_file_controls::lblDestDBType,
              session_file_controls::lblDestDBOptionString})
            shown[name] = Text(dialog, name);
        test::SetEditText(dialog, session_file_controls::edtSessionFile, session_);
        test::SetEditText(dialog, common_controls::edtLogFile, (scratch_ / "emp.log").string());
        test::SetEditText(dialog, session_file_controls::edtBatchFile, Script());
        test::Press(dialog, common_controls::btnOK);
    });
    ShowBatchFileDialogForNew(nullptr);

    EXPECT_EQ("", shown[session_file_controls::edtSessionFile]);
    EXPECT_EQ("", shown[common_controls::edtLogFile]);
    EXPECT_EQ("", shown[session_file_controls::edtBatchFile]);
    EXPECT_EQ("Oracle (Source DB)", shown[session_file_controls::lblSourceDBType]);
    EXPECT_EQ("Mongo (Target DB)", shown[session_file_controls::lblDestDBType]);
    for (const char* label : {session_file_controls::lblSourceDBOptionString,
                              session_file_controls::lblDestDBOptionString}) {
        SCOPED_TRACE(label);
        // Both option strings mask the password and show neither real one.
        EXPECT_NE(std::string::npos, shown[label].find("password=\"******\"")) << shown[label];
        EXPECT_EQ(std::string::npos, shown[label].find("tiger"));
        EXPECT_EQ(std::string::npos, shown[label].find("secret"));
    }
    // The session file holds the logons as the options themselves store them.
    const std::string expected = (scratch_ / "expected.ini").string();
    app.GetSourceLogonOption()->SaveToIni(expected, "SourceDB");
    app.GetDestLogonOption()->SaveToIni(expected, "TargetDB");
    TIniFile written(session_), wanted(expected);
    for (const char* section : {"SourceDB", "TargetDB"})
        for (const std::string& key : wanted.ReadSectionKeys(section))
            EXPECT_EQ(wanted.ReadString(section, key, "?"), written.ReadString(section, key, "!"))
                << section << "." << key;
    // The mask text never reaches the file.
    EXPECT_EQ(std::string::npos, test::ReadFileBytes(session_).find("******"));
}

TEST_F(BatchFileDlgTest, OKWritesTheScriptSaysSoAndOpensIt) {
    bool visibleAfter = true;
    Names names;
    EXPECT_TRUE(ExecuteForSession([&](TLogonBatchFileCreateDlg& dialog) {
        names = {Text(dialog, common_controls::edtLogFile),
                 Text(dialog, session_file_controls::edtBatchFile)};
        test::Press(dialog, common_controls::btnOK);
        // Read inside the handler, right after the press, before Execute has returned.
        visibleAfter = dialog.isVisible();
    }));
    EXPECT_EQ((Names{(scratch_ / "emp.log").string(), Script()}), names);
    EXPECT_FALSE(visibleAfter);
    // One message, and the script is handed to the opener.
    EXPECT_EQ(Names{"File " + Script() + " Created."}, user_.Messages);
    EXPECT_EQ(Names{Script()}, opened_);
    struct stat info {};
    ASSERT_EQ(0, ::stat(Script().c_str(), &info));
    // The script is made executable for its owner.
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    EXPECT_NE(std::string::npos, test::ReadFileBytes(session_).find("[SourceDB]"));
    // OK alone leaves the crontab alone.
    EXPECT_FALSE(crontab_.HasTable());
}

TEST_F(BatchFileDlgTest, MissingNamesAreRefusedAndTheDialogStaysOpenWithItsEntries) {
    struct Case {
        const char* emptied;
        std::string message;
    };
    // Each case empties one name; the expected text is exactly what the dialog shows.
    const Case cases[] = {
        {session_file_controls::edtBatchFile, "Please enter batch file name."},
        {common_controls::edtLogFile, "Please enter log file name."},
        {session_file_controls::edtSessionFile, "Please enter sessoin file name."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.emptied);
        user_.Messages.clear();
        bool stillOpen = false;
        std::string logShown;
        EXPECT_FALSE(ExecuteForSession([&](TLogonBatchFileCreateDlg& dialog) {
            test::SetEditText(dialog, c.emptied, "");
            // Both OK and Schedule are pressed, so each case expects the same message twice.
            for (const char* button :
                 {common_controls::btnOK, session_file_controls::btnScheduleTask})
                test::Press(dialog, button);
            stillOpen = dialog.isVisible();
            logShown = Text(dialog, common_controls::edtLogFile);
            test::Press(dialog, common_controls::btnCancel);
        }));
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ((Names{c.message, c.message}), user_.Messages);
        // The log name is only checked when it is not the field that was emptied.
        if (std::string(c.emptied) != common_controls::edtLogFile) {
            EXPECT_EQ((scratch_ / "emp.log").string(), logShown);
        }
        // A refusal writes nothing: no script, the session file as SetUp left it, and nothing
        // opened.
        EXPECT_FALSE(fs::exists(Script()));
        EXPECT_EQ("[Convert]\r\nSourceTable=EMP\r\n", test::ReadFileBytes(session_));
        EXPECT_TRUE(opened_.empty());
    }
}

TEST_F(BatchFileDlgTest, AScriptThatCannotBeWrittenIsAnErrorAndTheDialogStaysOpen) {
    bool stillOpen = false;
    EXPECT_FALSE(ExecuteForSession([&](TLogonBatchFileCreateDlg& dialog) {
        test::SetEditText(dialog, session_file_controls::edtBatchFile, "/no/such/folder/emp.sh");
        // The failure goes to the application's error handling (it logs and
        // shows it) from the button's click.
        QTimer::singleShot(0, [&dialog, &stillOpen] {
            stillOpen = dialog.isVisible();
            test::Press(dialog, common_controls::btnCancel);
        });
        test::Press(dialog, common_controls::btnOK);
    }));
    EXPECT_TRUE(stillOpen);
    // The error does not come as one of the dialog's own messages.
    EXPECT_TRUE(user_.Messages.empty()) << ::testing::PrintToString(user_.Messages);
    EXPECT_TRUE(opened_.empty());
}

TEST_F(BatchFileDlgTest, CreateAndScheduleWritesTheFilesFirstThenAddsACrontabLine) {
    crontab_.SetTable(kForeign);
    bool filesBeforeWizard = false;
    std::string program;
    Names listed;
    // The list handler is registered inside the wizard's handler, before Finish, so it catches the
    // list shown after the wizard.
    WhenShown<TNewTaskWizard>([&](TNewTaskWizard& wizard) {
        filesBeforeWizard = fs::exists(Script()) &&
                            test::ReadFileBytes(session_).find("[TargetDB]") != std::string::npos;
        program = Text(wizard, session_file_controls::edtProgram);
        // 23:45 is written minute first, as "45 23 * * *".
        Control<QTimeEdit>(wizard, session_file_controls::tmeTime)->setTime(QTime(23, 45));
        WhenShown<TTaskListForm>([&](TTaskListForm& list) {
            listed = Rows(list);
            test::Press(list, common_controls::btnClose);
        });
        test::Press(wizard, session_file_controls::btnFinish);
    });
    EXPECT_TRUE(ExecuteForSession([](TLogonBatchFileCreateDlg& dialog) {
        test::Press(dialog, session_file_controls::btnScheduleTask);
    }));
    EXPECT_TRUE(filesBeforeWizard);
    EXPECT_EQ(Script(), program);
    EXPECT_EQ(Names{"emp | 45 23 * * *"}, listed);
    // The foreign lines stay first, and the new task is appended under the script's name, "emp".
    EXPECT_EQ(kForeign + "45 23 * * * '" + Script() + "' # Quarlen task: emp\n", crontab_.Table());
    EXPECT_TRUE(user_.Messages.empty());
    EXPECT_TRUE(opened_.empty());
}

TEST_F(BatchFileDlgTest, CancellingTheWizardKeepsBothFilesAndStillShowsTheList) {
    bool listShown = false;
    WhenShown<TNewTaskWizard>([&](TNewTaskWizard& wizard) {
        // Cancelling the wizard still shows the list, with the files already written and nothing
        // scheduled.
        WhenShown<TTaskListForm>([&](TTaskListForm& list) {
            listShown = true;
            test::Press(list, common_controls::btnClose);
        });
        test::Press(wizard, common_controls::btnCancel);
    });
    EXPECT_TRUE(ExecuteForSession([](TLogonBatchFileCreateDlg& dialog) {
        test::Press(dialog, session_file_controls::btnScheduleTask);
    }));
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(fs::exists(Script()));
    EXPECT_NE(std::string::npos, test::ReadFileBytes(session_).find("[SourceDB]"));
    EXPECT_FALSE(crontab_.HasTable());
}

// Without crontab the user is told once what to install; no empty task list
// is shown and the dialog stays, where "OK" still writes the script.
TEST_F(BatchFileDlgTest, WithoutCrontabScheduleSaysWhatToInstallOnce) {
    test::ScratchDir emptyPath;
    test::ScopedEnvironment path("PATH", emptyPath.Path().string());
    bool stillOpen = false;
    EXPECT_FALSE(ExecuteForSession([&](TLogonBatchFileCreateDlg& dialog) {
        test::Press(dialog, session_file_controls::btnScheduleTask);
        stillOpen = dialog.isVisible();
        test::Press(dialog, common_controls::btnCancel);
    }));
    EXPECT_TRUE(stillOpen);
    // One message only, and neither the list nor the wizard appears.
    EXPECT_EQ(Names{kCrontabMissingText}, user_.Messages);
    EXPECT_EQ(nullptr, test::VisibleWindow<TTaskListForm>());
    EXPECT_EQ(nullptr, test::VisibleWindow<TNewTaskWizard>());
}

TEST_F(BatchFileDlgTest, CancelLeavesTheSessionFileAndAnExistingScriptUntouched) {
    // An existing script with known content shows whether Cancel touched it.
    test::WriteFileBytes(Script(), "old script\n");
    EXPECT_FALSE(ExecuteForSession(
        [](TLogonBatchFileCreateDlg& dialog) { test::Press(dialog, common_controls::btnCancel); }));
    EXPECT_EQ("old script\n", test::ReadFileBytes(Script()));
    EXPECT_EQ("[Convert]\r\nSourceTable=EMP\r\n", test::ReadFileBytes(session_));
}

// The task list.

class TaskListTest : public ::testing::Test {
protected:
    // Shows the list modally; the test acts on it while it is shown.
    void WithList(std::function<void(TTaskListForm&)> action) {
        WhenShown<TTaskListForm>([action](TTaskListForm& list) {
            action(list);
            // Close is pressed after the action so that ShowScheduledTasks returns.
            test::Press(list, common_controls::btnClose);
        });
        ShowScheduledTasks(nullptr);
    }
    static void Select(TTaskListForm& list, int row) {
        auto* tree = Control<QTreeWidget>(list, session_file_controls::lvTasks);
        // The selection is cleared first, so only the given row is selected.
        tree->clearSelection();
        tree->topLevelItem(row)->setSelected(true);
    }

    test::ScopedConfigHome home_;
    test::CrontabStandIn crontab_;
    test::ScratchDir scratch_;
    test::UserAnswers user_;
};

TEST_F(TaskListTest, ListsOnlyItsOwnLinesAndDeletesAfterTheQuestion) {
    const std::string emp = Task("emp", "30 2 * * *", "/s/emp.sh");
    const std::string dept = Task("dept", "0 * * * *", "/s/dept.sh");
    // A comment line between the two tasks must also stay where it is.
    crontab_.SetTable(kForeign + emp + "# note\n" + dept);
    Names before, afterNo, afterYes;
    WithList([&](TTaskListForm& list) {
        before = Rows(list);
        Select(list, 0);
        // The first Delete is refused, so nothing changes; the second is accepted and removes row
        // 0, emp.
        user_.Answer = false;
        test::Press(list, session_file_controls::btnDelete);
        afterNo = Rows(list);
        user_.Answer = true;
        test::Press(list, session_file_controls::btnDelete);
        afterYes = Rows(list);
    });
    EXPECT_EQ((Names{"emp | 30 2 * * *", "dept | 0 * * * *"}), before);
    EXPECT_EQ(before, afterNo);
    EXPECT_EQ(Names{"dept | 0 * * * *"}, afterYes);
    EXPECT_EQ((Names{"Are you sure you want to delete the selected task(s)?",
                     "Are you sure you want to delete the selected task(s)?"}),
              user_.Questions);
    // Only emp's line goes; the foreign lines, the comment and dept stay, in order.
    EXPECT_EQ(kForeign + "# note\n" + dept, crontab_.Table());
}

TEST_F(TaskListTest, PropertiesChangeTheScheduleInPlace) {
    crontab_.SetTable(kForeign + Task("emp", "30 2 * * *", "/s/emp.sh") + "# end\n");
    // Properties opens the wizard on the selected task, and a custom schedule replaces the old
    // one.
    WhenShown<TNewTaskWizard>([](TNewTaskWizard& wizard) {
        Control<QComboBox>(wizard, session_file_controls::cbbScheduleKind)
            ->setCurrentText("Custom");
        test::SetEditText(wizard, session_file_controls::edtSchedule, "*/10 8-18 * * 1-5");
        test::Press(wizard, session_file_controls::btnFinish);
    });
    Names rows;
    WithList([&](TTaskListForm& list) {
        Select(list, 0);
        test::Press(list, session_file_controls::btnProperties);
        rows = Rows(list);
    });
    EXPECT_EQ(Names{"emp | */10 8-18 * * 1-5"}, rows);
    // The line is changed where it stood, between the foreign lines and "# end".
    EXPECT_EQ(kForeign + Task("emp", "*/10 8-18 * * 1-5", "/s/emp.sh") + "# end\n",
              crontab_.Table());
}

TEST_F(TaskListTest, ABadScheduleKeepsTheWizardOpenWithTheReason) {
    bool stillOpen = false;
    WhenShown<TNewTaskWizard>([&](TNewTaskWizard& wizard) {
        test::SetEditText(wizard, session_file_controls::edtTaskName, "nightly");
        test::SetEditText(wizard, session_file_controls::edtProgram, "/s/emp.sh");
        Control<QComboBox>(wizard, session_file_controls::cbbScheduleKind)
            ->setCurrentText("Custom");
        // 25 is outside the hours 0 to 23, so the wizard refuses and stays open.
        test::SetEditText(wizard, session_file_controls::edtSchedule, "0 25 * * *");
        test::Press(wizard, session_file_controls::btnFinish);
        stillOpen = wizard.isVisible();
        test::Press(wizard, common_controls::btnCancel);
    });
    // "New Task" on the list opens the wizard that the handler above acts on.
    WithList([](TTaskListForm& list) { test::Press(list, session_file_controls::btnNewTask); });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Names{"Invalid hour field \"25\" in the schedule."}, user_.Messages);
    EXPECT_FALSE(crontab_.HasTable());
}

TEST_F(TaskListTest, ARefusalOfCrontabIsShownWithItsErrorOutput) {
    crontab_.Refuse("\"-\":1: bad day-of-week\n");
    WhenShown<TNewTaskWizard>(
        [](TNewTaskWizard& wizard) { test::Press(wizard, session_file_controls::btnFinish); });
    TTaskListForm list;
    // Called directly: the wizard is finished, crontab refuses, and NewTask answers false.
    EXPECT_FALSE(list.NewTask("/s/emp.sh"));
    EXPECT_EQ(Names{"crontab - failed: \"-\":1: bad day-of-week"}, user_.Messages);
}

TEST_F(TaskListTest, WithoutCrontabTheListAndANewTaskSayWhatToInstallOnceEach) {
    test::ScratchDir emptyPath;
    test::ScopedEnvironment path("PATH", emptyPath.Path().string());
    TTaskListForm list;
    // A new task and the list each tell once.
    EXPECT_FALSE(list.NewTask("/s/emp.sh"));
    EXPECT_EQ(Names{kCrontabMissingText}, user_.Messages);
    user_.Messages.clear();
    WithList([](TTaskListForm&) {});
    EXPECT_EQ(Names{kCrontabMissingText}, user_.Messages);
}

// "Run" starts the script the batch options write, as it stands: its own
// "#!/bin/sh" line lets it be started directly, and the program it names
// runs (here on a session file that is missing, which its run log tells).
TEST_F(TaskListTest, RunStartsTheScriptTheBatchOptionsWrote) {
    TBatchOptions batch;
    batch.ProgramFile = QUARLEN_PROGRAM;
    // The file names contain spaces, which the script must carry through to the program.
    batch.SessionFile = (scratch_ / "gone away.uld").string();
    batch.LogFile = (scratch_ / "run.log").string();
    batch.BatchFile = (scratch_ / "run me.sh").string();
    batch.Save();
    crontab_.SetTable(Task("run", "0 0 * * *", batch.BatchFile));
    WithList([](TTaskListForm& list) {
        Select(list, 0);
        test::Press(list, common_controls::btnRun);
    });
    // The script runs detached; it ends on its own.
    const std::string told = "session file: " + batch.SessionFile + " not exists.";
    std::string log;
    // Up to 1000 polls of 10 ms, ten seconds in all, for the script's run to log that the session
    // file is missing.
    for (int i = 0; i < 1000 && log.find(told) == std::string::npos; ++i) {
        QThread::msleep(10);
        if (fs::exists(batch.LogFile)) log = test::ReadFileBytes(batch.LogFile);
    }
    EXPECT_NE(log.find(told), std::string::npos) << log;
    // Starting the script shows no message.
    EXPECT_TRUE(user_.Messages.empty()) << ::testing::PrintToString(user_.Messages);
}

// Screenshots.

std::shared_ptr<QWidget> BatchDialogWindow() {
    // The creator keeps pointers to the logons, so the logons sit in a shared object that the
    // window owns.
    struct Logons {
        TOracleDBLogonOption oracle;
        TMongoLogonOption mongo;
    };
    auto logons = std::make_shared<Logons>();
    FillLogons(logons->oracle, logons->mongo);
    TLogonBatchFileCreator creator(&logons->oracle, &logons->mongo);
    auto* dialog = new TLogonBatchFileCreateDlg(creator);
    dialog->SetSessionFile("/home/ann/Documents/Quarlen/emp_to_mongo.uld");
    // Execute is never called here, so the labels are filled directly.
    dialog->FillLogonLabels();
    return test::WindowOwning(logons, dialog);
}

QUARLEN_SCREENSHOT_WINDOW("batch_file_dialog", BatchDialogWindow);
// Tasks whose scripts exist, as the batch dialog leaves them, beside a line of the user's own.
std::shared_ptr<QWidget> TaskListWindow() {
    struct Stand {
        test::CrontabStandIn crontab;
        test::ScratchDir scripts;
    };
    auto stand = std::make_shared<Stand>();
    std::string table = kForeign;
    const std::pair<const char*, const char*> tasks[] = {
        {"emp_to_mongo", "30 2 * * *"}, {"all_tables", "0 6 * * 1"}, {"orders", "*/30 8-18 * * 1-5"}};
    for (const auto& [name, schedule] : tasks) {
        const fs::path script = stand->scripts / (std::string(name) + ".sh");
        test::WriteFileBytes(script, "#!/bin/sh\n");
        ::chmod(script.c_str(), 0755);
        table += Task(name, schedule, script.string());
    }
    stand->crontab.SetTable(table);
    return test::WindowOwning(stand, new TTaskListForm);
}

QUARLEN_SCREENSHOT_WINDOW("task_list", TaskListWindow);
QUARLEN_SCREENSHOT_WINDOW("new_task_wizard", [] {
    // The wizard is opened on a name, a schedule and a program, as for an existing task.
    return std::shared_ptr<QWidget>(new TNewTaskWizard(
        {"emp_to_mongo", "30 2 * * *", "/home/ann/Documents/Quarlen/emp_to_mongo.sh"}));
});

}  // namespace
}  // namespace quarlen
