// An exception that reaches the event loop is logged and the program goes on.
#include "ui/gui_application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <stdexcept>

#include "support/session_fakes.h"

namespace quarlen {
namespace {

TEST(GUIApplicationTest, AnExceptionInAnEventIsLoggedAndTheLoopGoesOn) {
    test::ScopedRecorder recorder;
    bool laterEventRan = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("window failed"); });
    QTimer::singleShot(0, [&] {
        laterEventRan = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(laterEventRan);
    ASSERT_FALSE(recorder.Lines().empty());
    EXPECT_EQ("[error]\twindow failed", recorder.Lines().back());
}

}  // namespace
}  // namespace quarlen
