// The toolbar both query windows share, driven as a user would: "Save Sql"
// writes the editor's text under the window's extension and says so, "Open
// Sql File" loads a file, the SQL window remembers both in its recent list,
// "Clear" empties the editor, "Word Wrap" wraps it, F8 runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <functional>
#include <memory>

#include "../window_helpers.h"
#include "session/sql_mru_list.h"
#include "support/oracle_source_fixture.h"
#include "support/test_env.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"
#include "ui/main/mongo_query_form.h"
#include "ui/main/pan_db_grid.h"
#include "ui/main/sql_form.h"
#include "ui/ui_messages.h"

namespace quarlen {
namespace {

using test::Control;

// One row per query window; the save-and-open test runs the same steps over each, reading the
// editor control's name, the extension a save appends, the title the save message starts with, and
// whether files end up in the SQL recent list.
struct WindowKind {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    const char* editor;
    const char* extension;
    const char* savedTitle;
    bool remembers;  // whether files go into the SQL recent list
};

// The SQL window saves under ".sql" and remembers files; the Mongo window saves under ".mq" and
// leaves the recent list as it was. make builds a new window for each loop pass, so no state
// carries from one kind to the next.
const WindowKind kWindows[] = {
    {"sql", [] { return std::make_unique<TSqlForm>(); }, common_controls::edtSql, ".sql",
     "Sql File", true},
    {"mongo", [] { return std::make_unique<TMongoQueryForm>(); }, main_controls::edtQuery, ".mq",
     "Mongo Query File", false},
};

// Looks the named action up among the window's controls and hands it back as a reference, so
// callers can trigger it directly.
QAction& Action(QWidget& window, const char* name) { return *Control<QAction>(window, name); }

// The tests read the recent list through new TSqlMruList objects and find what the forms stored,
// so the list outlives any one instance; removing each item a new list reads starts the test from
// an empty list.
void ForgetRecentSqlFiles() {
    TSqlMruList list;
    for (const std::string& file : list.Items()) list.Remove(file);
}

class QueryToolBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Collects every UI message so a test can compare the exact messages a step produced.
        SetUIMessageHandler([this](const std::string& text) { messages_.push_back(text); });
        ForgetRecentSqlFiles();
    }
    // The handler captures this; resetting it stops later messages from being pushed into the
    // vector of a fixture that is gone.
    void TearDown() override { SetUIMessageHandler({}); }

    test::ScratchDir dir_;
    std::vector<std::string> messages_;
};

TEST_F(QueryToolBarTest, SavesAndOpensTheEditorsTextUnderTheWindowsExtension) {
    for (const WindowKind& kind : kWindows) {
        SCOPED_TRACE(kind.name);
        // Cleared for each window kind so the exact comparison below sees only this window's save
        // message.
        messages_.clear();
        std::unique_ptr<QWidget> window = kind.make();
        // Without this, Qt would delete the widget on close while the unique_ptr also owns it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto& editor = *Control<QPlainTextEdit>(*window, kind.editor);
        // chosen has no extension; the save appends it, so for the SQL row "<dir>/sql" becomes the
        // file "<dir>/sql.sql".
        const QString chosen = QString::fromStdString((dir_.Path() / kind.name).string());
        const std::string file = chosen.toStdString() + kind.extension;

        {
            // An empty editor must not open a save dialog. Any dialog that does open is rejected,
            // so a failure shows up as Answered 1 instead of a hung test. Each answerer lives in
            // its own block so its timer stops before the next step, and cannot answer a later
            // file dialog.
            test::ModalAnswer<QFileDialog> noDialog([](QFileDialog& dialog) { dialog.reject(); });
            Action(*window, main_controls::SaveSql).trigger();
            EXPECT_EQ(0, noDialog.Answered) << "an empty editor is not saved";
        }

        editor.setPlainText("first line\nsecond line");
        {
            test::ModalAnswer<QFileDialog> save([&](QFileDialog& dialog) {
                dialog.selectFile(chosen);
                // QFileDialog's own accept is protected; going through QDialog's public accept
                // still dispatches to it virtually, so the selected file is taken.
                static_cast<QDialog&>(dialog).accept();
            });
            Action(*window, main_controls::SaveSql).trigger();
            EXPECT_EQ(1, save.Answered);
        }
        QFile saved(QString::fromStdString(file));
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ("first line\nsecond line", saved.readAll().toStdString());
        // For the SQL row this is the single message: Sql File "<dir>/sql.sql" Saved.
        EXPECT_EQ(
            (std::vector<std::string>{std::string(kind.savedTitle) + " \"" + file + "\" Saved"}),
            messages_);

        // Emptying the editor first means the text seen after Open can only have come from the
        // file.
        Action(*window, main_controls::Clear).trigger();
        EXPECT_EQ("", editor.toPlainText().toStdString());
        // The save has already added to the recent list, so it is emptied again; the check below
        // then covers only what Open adds.
        ForgetRecentSqlFiles();
        {
            test::ModalAnswer<QFileDialog> open([&](QFileDialog& dialog) {
                dialog.selectFile(QString::fromStdString(file));
                static_cast<QDialog&>(dialog).accept();
            });
            Action(*window, main_controls::OpenSqlFile).trigger();
            EXPECT_EQ(1, open.Answered);
        }
        EXPECT_EQ("first line\nsecond line", editor.toPlainText().toStdString());
        const std::vector<std::string> recent = TSqlMruList().Items();
        EXPECT_EQ(kind.remembers ? std::vector<std::string>{file} : std::vector<std::string>{},
                  recent);
    }
}

// The action toggles: a first trigger sets WidgetWidth and a second goes back to NoWrap.
TEST_F(QueryToolBarTest, WordWrapWrapsTheEditorWhileItIsDown) {
    for (const WindowKind& kind : kWindows) {
        std::unique_ptr<QWidget> window = kind.make();
        auto& editor = *Control<QPlainTextEdit>(*window, kind.editor);
        QAction& wrap = Action(*window, main_controls::WordWrap);
        EXPECT_EQ(QPlainTextEdit::NoWrap, editor.lineWrapMode()) << kind.name;
        wrap.trigger();
        EXPECT_EQ(QPlainTextEdit::WidgetWidth, editor.lineWrapMode()) << kind.name;
        wrap.trigger();
        EXPECT_EQ(QPlainTextEdit::NoWrap, editor.lineWrapMode()) << kind.name;
    }
}

TEST_F(QueryToolBarTest, TheSqlWindowRemembersALoadedFile) {
    const std::string file = (dir_.Path() / "load.sql").string();
    {
        QFile out(QString::fromStdString(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("select 1 from dual");
    }
    TSqlForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.LoadFile(QString::fromStdString(file));
    EXPECT_EQ("select 1 from dual",
              Control<QPlainTextEdit>(form, common_controls::edtSql)->toPlainText().toStdString());
    EXPECT_EQ((std::vector<std::string>{file}), TSqlMruList().Items());
    // A missing file must give one message naming the path and leave the recent list holding only
    // the file loaded before.
    form.LoadFile(QString::fromStdString(file + ".missing"));
    ASSERT_EQ(1u, messages_.size());
    EXPECT_NE(std::string::npos, messages_.front().find(file + ".missing"));
    EXPECT_EQ((std::vector<std::string>{file}), TSqlMruList().Items());
}

TEST_F(QueryToolBarTest, F8RunsTheSqlWindow) {
    test::OracleSourceFixture db;
    TSqlForm form;
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.SetFactory(db.dbFactory);
    form.show();
    // Waits until the window is shown so the F8 key press reaches a window that can handle it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto& editor = *Control<QPlainTextEdit>(form, common_controls::edtSql);
    editor.setPlainText("select ENAME from EMP");
    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_F8);
    // The fixture's EMP holds three rows, as the other tests list them.
    EXPECT_EQ(3, form.Grid().Rows().rowCount());
}

}  // namespace
}  // namespace quarlen
