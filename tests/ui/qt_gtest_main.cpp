// GoogleTest's main for the window tests: one application object of the
// desktop program for the whole run, as windows need one; failures inside
// windows are logged, not shown in message boxes that nobody closes. No
// display is needed: the offscreen platform draws into memory.
#include <gtest/gtest.h>

#include "ui/gui_application.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Test discovery runs the program without the tests' environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    quarlen::TGUIApplication application(argc, argv);
    quarlen::TGUIApplication::SetShowMessages(false);
    return RUN_ALL_TESTS();
}
