// "Show Log" shows the debug memory log, modally, as it is when it opens.
#include "ui/main/log_viewer.h"

#include <gtest/gtest.h>

#include "../screenshot_windows.h"
#include "base/log.h"
#include "../window_helpers.h"

namespace quarlen {
namespace {

// The debug memory log is installed before the line is logged, so the line is in it. The answerer
// records the viewer's text, title and modality, then accepts it, so ShowLogViewer returns.
TEST(LogViewer, ShowsTheDebugMemoryLogModally) {
    TDebugHelper::Install();
    TLog::GetLogger().Debug("TSqlForm.RunSql select 1 from dual");
    std::string shown, title;
    bool modal = false;
    test::ModalAnswer<TLogViewerForm> viewer([&](TLogViewerForm& window) {
        shown = window.Text().toStdString();
        title = window.windowTitle().toStdString();
        modal = window.isModal();
        window.accept();
    });
    // Shown without a parent. Exactly one viewer must appear, and its text must be the whole
    // memory log as it was when the viewer opened.
    ShowLogViewer(nullptr);
    ASSERT_EQ(1, viewer.Answered);
    EXPECT_EQ("Log", title);
    EXPECT_TRUE(modal);
    EXPECT_EQ(TDebugHelper::GetLog(), shown);
    EXPECT_NE(std::string::npos, shown.find("TSqlForm.RunSql select 1 from dual")) << shown;
}

// Three logged lines, one SQL and two MongoDB queries, give the viewer some text to show.
QUARLEN_SCREENSHOT_WINDOW("log_viewer", [] {
    TDebugHelper::Install();
    TLog::GetLogger().Debug("TSqlForm.RunSql select EMPNO, ENAME from EMP");
    TLog::GetLogger().Debug("Query: db.people.find({kind: \"even\"}).limit(5)");
    TLog::GetLogger().Debug("QueryJson: {kind: \"even\"}");
    return std::shared_ptr<QWidget>(new TLogViewerForm);
});

}  // namespace
}  // namespace quarlen
