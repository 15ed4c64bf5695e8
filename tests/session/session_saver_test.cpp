// Saving a session: the save dialog's file-name rules (bare names into the
// documents folder with underscores and the default extension, missing files
// created, uncreatable ones refused), the question before closing, saving
// with a ".bak" of the old file, and the batch-file dialog only for a session
// whose file exists. The windows are a recording view answering as a user.
#include "session/session_saver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/product_session_object_factory.h"
#include "session/batch_file.h"
#include "session/convert_session.h"
#include "support/scoped_config_home.h"
#include "support/session_fakes.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;

// Points the documents folder at a scratch folder for the life of the object.
class ScopedDocuments {
public:
    // Keeps any earlier value so the destructor can restore it, or unset the variable when there
    // was none.
    ScopedDocuments() {
        if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) old_ = old;
        ::setenv("XDG_DOCUMENTS_DIR", (dir_ / "Documents").c_str(), 1);
    }
    ~ScopedDocuments() {
        if (old_)
            ::setenv("XDG_DOCUMENTS_DIR", old_->c_str(), 1);
        else
            ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    // Where bare session names are placed, below the scratch Documents folder.
    fs::path Quarlen() const { return dir_ / "Documents" / "Quarlen"; }

private:
    test::ScratchDir dir_;
    std::optional<std::string> old_;
};

TEST(SessionFileName, TheSaveDialogsRules) {
    ScopedDocuments documents;
    test::ScratchDir scratch;
    const std::string existing = (scratch / "kept.txt").string();
    test::WriteFileBytes(existing, "old text");
    const std::string quarlen = documents.Quarlen().string();
    const std::string folder = scratch.Path().string();
    struct Case {
        std::string typed;
        bool accepted;
        std::string fileName;  // empty: none
        std::string error;
    };
    // Blank input is refused; a bare name goes into the documents subfolder with outer blanks
    // trimmed, inner blanks turned one for one into underscores ("padded  name" becomes
    // "padded__name"), and the default extension added only when none is given; a path with a
    // folder keeps its blanks; a missing folder gives a refusal with the system error text.
    const Case cases[] = {
        {"", false, "", "Please choose/enter Sessoin file."},
        {"  \t ", false, "", "Please choose/enter Sessoin file."},
        {"my emp session", true, quarlen + "/my_emp_session.uld", ""},
        {"  padded  name ", true, quarlen + "/padded__name.uld", ""},
        {"emp.ulq", true, quarlen + "/emp.ulq", ""},
        {folder + "/with blank", true, folder + "/with blank.uld", ""},
        {existing, true, existing, ""},
        {folder + "/missing/x", false, folder + "/missing/x.uld",
         "Can not create Session file \"" + folder +
             "/missing/x.uld\": No such file or directory, please select another file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TSessionFileCheck check = CheckSessionFileName(c.typed, "uld");
        EXPECT_EQ(c.accepted, check.Accepted);
        EXPECT_EQ(c.fileName, check.FileName);
        EXPECT_EQ(c.error, check.Error);
        // Each accepted new file is created holding one newline, and its folder is created as
        // needed; an existing file is accepted untouched.
        if (c.accepted && c.fileName != existing) {
            EXPECT_EQ("\n", ReadFileBytes(c.fileName));
        }
    }
    EXPECT_EQ("old text", ReadFileBytes(existing));
    // The refused path must not leave its folder behind.
    EXPECT_FALSE(fs::exists(folder + "/missing"));
}

// What the user answers and types, and what the windows were asked.
class RecordingView : public ISessionSaveView {
public:
    // Returned for every yes/no question.
    bool Answer = true;
    std::optional<std::string> Typed;  // nothing: the save dialog is cancelled
    bool BatchButton = false;

    std::vector<std::string> Questions;
    std::vector<TSessionSaveRequest> Requests;
    std::vector<std::string> BatchDialogs;

    bool AskYesNo(const std::string& question) override {
        Questions.push_back(question);
        return Answer;
    }
    // Records the request as the manager filled it, then plays the user: no typed text cancels,
    // and a typed name goes through CheckSessionFileName, so a refused name also cancels.
    bool ExecuteSaveDialog(TSessionSaveRequest& request) override {
        Requests.push_back(request);
        if (!Typed) return false;
        TSessionFileCheck check = CheckSessionFileName(*Typed, request.DefaultExt);
        if (!check.Accepted) return false;
        request.FileName = check.FileName;
        // The batch button choice goes back in the request for the manager to act on.
        request.MakeBatch = BatchButton;
        return true;
    }
    // Records only the file name; the creator is not used.
    void ShowBatchFileDialog(TLogonBatchFileCreator&, const std::string& file) override {
        BatchDialogs.push_back(file);
    }
};

class SessionSaverTest : public ::testing::Test {
protected:
    // The fake source and destination kinds must be registered before the factory can build
    // sessions.
    void SetUp() override { test::RegisterSessionFakes(); }

    // Source schema and table and the target collection are set, so the session is not blank.
    std::unique_ptr<TConvertSession> EmpSession() {
        auto s = factory_.CreateSession(TConvertTypeOptions::FromKind("TableToMongoCollection"));
        auto& source =
            dynamic_cast<test::FakeTableSourceOptions&>(s->SourceSetOptions().SourceOptions());
        source.SourceSchema = "SCOTT";
        source.SourceTable = "EMP";
        dynamic_cast<test::FakeCollectionDestOptions&>(s->DestSetOptions().DestOptions())
            .Collection = "emp";
        return s;
    }

    test::ScopedConfigHome home_;
    ScopedDocuments documents_;
    TRARiRezezSessionObjectFactory factory_;
    // Built from two null pointers and only handed to the recording view, which ignores it.
    TLogonBatchFileCreator creator_{nullptr, nullptr};
    TSessionManager manager_{creator_};
    RecordingView view_;
};

TEST_F(SessionSaverTest, OnlyAChangedSessionThatIsNotBlankIsOfferedForSaving) {
    manager_.SetView(&view_);
    auto blank = factory_.CreateSession(TConvertTypeOptions::FromKind("TableToMongoCollection"));
    // A blank session is not offered: no question is asked and false is returned.
    EXPECT_FALSE(manager_.AskSaveChanged(*blank));
    EXPECT_TRUE(view_.Questions.empty());

    auto emp = EmpSession();
    ASSERT_FALSE(emp->IsBlank());
    // The result follows the user's answer; the question is a fixed line, CR LF, then the session
    // caption.
    for (bool answer : {true, false}) {
        view_.Answer = answer;
        EXPECT_EQ(answer, manager_.AskSaveChanged(*emp));
    }
    ASSERT_EQ(2u, view_.Questions.size());
    EXPECT_EQ("Save changed session now?\r\n" + emp->GetCaption(), view_.Questions[0]);

    view_.Typed = "emp";
    ASSERT_TRUE(manager_.SaveSessionAs(*emp));
    view_.Questions.clear();
    // After a successful save the session counts as unchanged, so nothing is asked.
    EXPECT_FALSE(manager_.AskSaveChanged(*emp));  // saved and unchanged
    EXPECT_TRUE(view_.Questions.empty());
}

TEST_F(SessionSaverTest, TextsTheFileDoesNotKeepDoNotMakeASavedSessionChanged) {
    manager_.SetView(&view_);
    auto emp = EmpSession();
    auto& dest = emp->DestSetOptions().DestOptions();
    // Saving settles the session as unchanged with this field in the target list; adding a field
    // afterwards makes it changed.
    dest.AddField({"EMPNO", "", "NULL", false});
    view_.Typed = "emp";
    ASSERT_TRUE(manager_.SaveSessionAs(*emp));
    EXPECT_FALSE(emp->IsChanged());
    EXPECT_FALSE(manager_.AskSaveChanged(*emp));
    dest.AddField({"ENAME", "", "", false});
    EXPECT_TRUE(emp->IsChanged());
    EXPECT_EQ(1u, emp->MruList.Items().size());  // comparing is no use of the file
}

TEST_F(SessionSaverTest, ANewOneItemSessionWithoutATargetNameIsBlank) {
    auto s = factory_.CreateSession(TConvertTypeOptions::FromKind("TableToMongoCollection"));
    // Fresh from the factory the session is blank until the target collection gets a name.
    EXPECT_TRUE(s->IsBlank());
    dynamic_cast<test::FakeCollectionDestOptions&>(s->DestSetOptions().DestOptions()).Collection =
        "emp";
    EXPECT_FALSE(s->IsBlank());
}

TEST_F(SessionSaverTest, TheSaveDialogGetsTheKindsFileSettingsAndAOneLineDescription) {
    manager_.SetView(&view_);
    auto emp = EmpSession();
    manager_.SaveSessionAs(*emp);
    ASSERT_EQ(1u, view_.Requests.size());
    const TSessionSaveRequest& request = view_.Requests[0];
    // A never-saved session opens the dialog with no file name.
    EXPECT_EQ("", request.FileName);
    EXPECT_EQ("Table To Collection Session(*.uld)|*.uld", request.FileFilter);
    EXPECT_EQ("uld", request.DefaultExt);
    std::string caption = emp->GetDefaultCaption();
    size_t lineBreak = caption.find("\r\n");
    ASSERT_NE(std::string::npos, lineBreak);
    // Only the first CR LF of the default caption becomes two blanks, giving a one-line text
    // inside "Save Session (...)".
    EXPECT_EQ("Save Session (" + caption.replace(lineBreak, 2, "  ") + ")", request.Description);
}

TEST_F(SessionSaverTest, SavingUnderABareNameAndAgainLeavesABackup) {
    manager_.SetView(&view_);
    auto emp = EmpSession();
    // A bare name is saved into the documents subfolder with blanks turned into underscores.
    view_.Typed = "emp to mongo";
    ASSERT_TRUE(manager_.SaveSessionAs(*emp));
    const fs::path file = documents_.Quarlen() / "emp_to_mongo.uld";
    EXPECT_EQ(file.string(), emp->FileName);
    const std::string first = ReadFileBytes(file);
    EXPECT_NE(std::string::npos, first.find("EMP"));
    EXPECT_EQ(file.string(), emp->MruList.Items().front());

    dynamic_cast<test::FakeCollectionDestOptions&>(emp->DestSetOptions().DestOptions()).Collection =
        "emp2";
    view_.Typed = file.string();
    ASSERT_TRUE(manager_.SaveSessionAs(*emp));
    // Saving over the same file first keeps its old contents as the same name plus ".bak".
    EXPECT_EQ(first, ReadFileBytes(file.string() + ".bak"));
    EXPECT_NE(std::string::npos, ReadFileBytes(file).find("emp2"));
    EXPECT_EQ(file.string(), view_.Requests.back().FileName);  // the dialog starts from it
}

TEST_F(SessionSaverTest, TheBatchDialogFollowsOnlyASavedFile) {
    manager_.SetView(&view_);
    struct Case {
        std::optional<std::string> typed;
        bool batchButton;
        bool saved;
        bool batchDialog;
    };
    // The batch dialog opens only when the save succeeded and the button was pressed; a cancel or
    // a refused path saves nothing and opens nothing, button or not.
    const Case cases[] = {
        {"a", true, true, true},
        {"b", false, true, false},
        {std::nullopt, true, false, false},
        {"/no/such/folder/c", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.value_or("(cancelled)"));
        auto emp = EmpSession();
        view_.Typed = c.typed;
        view_.BatchButton = c.batchButton;
        view_.BatchDialogs.clear();
        EXPECT_EQ(c.saved, manager_.SaveSessionAs(*emp));
        if (c.batchDialog)
            EXPECT_EQ(std::vector<std::string>{emp->FileName}, view_.BatchDialogs);
        else
            EXPECT_TRUE(view_.BatchDialogs.empty());
    }
}

TEST_F(SessionSaverTest, WithoutWindowsTheManagerRefusesToAsk) {
    auto emp = EmpSession();
    // No view has been set, so asking throws std::logic_error instead of going on without an
    // answer.
    EXPECT_THROW(manager_.AskSaveChanged(*emp), std::logic_error);
}

}  // namespace
}  // namespace quarlen
