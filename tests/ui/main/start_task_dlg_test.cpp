// The start dialog as a user sees it: each wizard link starts its wizard and
// each session button opens the file dialog of its kind, after the dialog has
// closed; the "..." part lists the kind's recent sessions newest first and
// opens the chosen one; "Do not show on start" is stored at once.
#include "ui/main/start_task_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "../screenshot_windows.h"
#include "../window_helpers.h"
#include "app/application.h"
#include "platform/user_store.h"
#include "session/task_session.h"
#include "support/scoped_config_home.h"
#include "ui/common_control_names.h"
#include "ui/main/main_control_names.h"

namespace quarlen {
namespace {

using Names = std::vector<std::string>;
using test::Control;
using test::WhenShown;

// What the dialog asked the main window to do, and whether the dialog was
// already closed when it asked.
class StartTaskTest : public ::testing::Test {
protected:
    // Every action goes through one recorder, so calls_ lists the requests in the order they came.
    // The recorder adds "(dialog still open)" when a visible TStartTaskDlg exists at that moment,
    // so an expected entry without that mark shows the dialog had closed first.
    StartTaskTest() {
        auto record = [this](const std::string& what) {
            const bool open = test::VisibleWindow<TStartTaskDlg>() != nullptr;
            calls_.push_back(what + (open ? " (dialog still open)" : ""));
        };
        actions_.StartWizard = [record](const std::string& kind) { record("wizard " + kind); };
        actions_.OpenSessionWithDialog = [record](const std::string& kind) {
            record("open " + kind);
        };
        actions_.OpenSessionFile = [record](const std::string& kind, const std::string& file) {
            record("open " + kind + " " + file);
        };
    }
    // WhenShown is armed before ShowStartTaskDialog because its timer can only fire from the event
    // loop that runs while the dialog is shown. The action then runs once, on the first visible
    // dialog.
    void Show(std::function<void(TStartTaskDlg&)> action) {
        WhenShown<TStartTaskDlg>(std::move(action));
        ShowStartTaskDialog(actions_, nullptr);
    }
    // Reads a session button's drop-down as the texts of its actions, in menu order. That is the
    // order and spelling a user sees, including "&" shown doubled.
    static Names MenuItems(const TStartTaskDlg& dialog, const char* button) {
        Names items;
        for (QAction* action : Control<QToolButton>(dialog, button)->menu()->actions())
            items.push_back(action->text().toStdString());
        return items;
    }

    // Kept for each fixture's lifetime, so every test runs against its own configuration home. The
    // recent lists and the start-up flag the tests read come from there.
    test::ScopedConfigHome home_;
    TStartTaskActions actions_;
    Names calls_;
};

TEST_F(StartTaskTest, EachLinkRunsItsActionAfterTheDialogHasClosed) {
    struct Case {
        const char* button;
        std::string call;
    };
    // Each case expects exactly one call and no "open" mark. For example, clicking btnSessionTable
    // must leave calls_ equal to {"open TableToMongoCollection"}.
    const Case cases[] = {
        {main_controls::lnkWizardTable, "wizard TableToMongoCollection"},
        {main_controls::lnkWizardQuery, "wizard QueryToMongoCollection"},
        {main_controls::lnkWizardTables, "wizard TableSetToMongoCollectionSet"},
        {main_controls::lnkWizardSimilarTables, "wizard TableSetToMongoCollection"},
        {main_controls::btnSessionTable, "open TableToMongoCollection"},
        {main_controls::btnSessionQuery, "open QueryToMongoCollection"},
        {main_controls::btnSessionTables, "open TableSetToMongoCollectionSet"},
        {main_controls::btnSessionSimilarTables, "open TableSetToMongoCollection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Cleared for each case, so a call left from an earlier click cannot make the comparison
        // pass or fail.
        calls_.clear();
        Show([&c](TStartTaskDlg& dialog) { Control<QToolButton>(dialog, c.button)->click(); });
        EXPECT_EQ(Names{c.call}, calls_);
    }
    // Close is the control case: the dialog goes away without asking the main window for anything.
    calls_.clear();
    Show([](TStartTaskDlg& dialog) {
        Control<QPushButton>(dialog, common_controls::btnClose)->click();
    });
    EXPECT_TRUE(calls_.empty());
}

TEST_F(StartTaskTest, TheDropDownsListEachKindsRecentSessionsNewestFirst) {
    // Lists are named as the dialog reads them for the table and query kinds. The table-set kind
    // gets no list, so its drop-down must come up empty.
    TMruList tables("TableToCollectionSessions"), queries("QueryToCollectionSessions");
    tables.Add("/s/old.uld");
    tables.Add("/s/new & better.uld");
    queries.Add("/s/q.ulq");
    // Re-adding the old name must put it back in front, giving old, then new, rather than a
    // duplicate entry.
    tables.Add("/s/old.uld");  // opened again: first once more
    Show([this](TStartTaskDlg& dialog) {
        // The menu text has "&" doubled so Qt does not take it as a shortcut marker. The call
        // checked below must still receive the plain file name.
        EXPECT_EQ((Names{"/s/old.uld", "/s/new && better.uld"}),
                  MenuItems(dialog, main_controls::btnSessionTable));
        EXPECT_EQ(Names{"/s/q.ulq"}, MenuItems(dialog, main_controls::btnSessionQuery));
        EXPECT_TRUE(MenuItems(dialog, main_controls::btnSessionTables).empty());
        // Index 1 is the second newest entry, "/s/new & better.uld".
        Control<QToolButton>(dialog, main_controls::btnSessionTable)
            ->menu()
            ->actions()[1]
            ->trigger();
    });
    // No "(dialog still open)" mark: opening a recent file also waits until the dialog has closed.
    EXPECT_EQ(Names{"open TableToMongoCollection /s/new & better.uld"}, calls_);
}

TEST_F(StartTaskTest, DoNotShowOnStartIsStoredAtOnce) {
    ASSERT_TRUE(ShowLaunch());
    Names stored;
    Show([&stored](TStartTaskDlg& dialog) {
        auto* box = Control<QCheckBox>(dialog, main_controls::chkNotShowLaunch);
        EXPECT_FALSE(box->isChecked());
        // After each of two clicks the store is read before the dialog closes. Checked must give
        // "-1" and unchecked "0", so the value is written on the click itself, not on close.
        for (int i = 0; i < 2; ++i) {
            box->click();
            stored.push_back(TUserStore::Current()
                                 .ReadString("Software\\Corvane\\Quarlen", "NotShowLaunch")
                                 .value_or("(none)"));
        }
        // A third click leaves the box checked before closing. ShowLaunch must then be false, and
        // the next dialog must start with the box ticked.
        box->click();
        Control<QPushButton>(dialog, common_controls::btnClose)->click();
    });
    EXPECT_EQ((Names{"-1", "0"}), stored);
    EXPECT_FALSE(ShowLaunch());
    Show([](TStartTaskDlg& dialog) {
        EXPECT_TRUE(Control<QCheckBox>(dialog, main_controls::chkNotShowLaunch)->isChecked());
        Control<QPushButton>(dialog, common_controls::btnClose)->click();
    });
}

// Registers the dialog for the screenshot test with three recent sessions. The config home is a
// shared_ptr handed over with the window, so the lists outlive this lambda while the window is
// shown.
QUARLEN_SCREENSHOT_WINDOW("start_task_dialog", [] {
    auto home = std::make_shared<test::ScopedConfigHome>();
    TMruList("TableToCollectionSessions").Add("/home/ann/Documents/Quarlen/emp.uld");
    TMruList("TableToCollectionSessions").Add("/home/ann/Documents/Quarlen/emp_to_mongo.uld");
    TMruList("QueryToCollectionSessions").Add("/home/ann/Documents/Quarlen/late_orders.ulq");
    return test::WindowOwning(home, new TStartTaskDlg);
});

}  // namespace
}  // namespace quarlen
