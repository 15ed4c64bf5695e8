// The windows of the desktop program that the screenshot test renders: each
// window family registers a maker here (QUARLEN_SCREENSHOT_WINDOW in its
// test file), and scripts/screenshots.sh saves every registered window to
// docs/screenshots/<name>.png. The maker answers the window; whatever the
// window needs to live (logons, models) goes into the pointer's deleter.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quarlen::test {

struct ScreenshotWindow {
    std::string Name;  // the file name without ".png"
    std::function<std::shared_ptr<QWidget>()> Make;
};

inline std::vector<ScreenshotWindow>& ScreenshotWindows() {
    static std::vector<ScreenshotWindow> windows;
    return windows;
}

struct ScreenshotRegistration {
    ScreenshotRegistration(std::string name, std::function<std::shared_ptr<QWidget>()> make) {
        ScreenshotWindows().push_back({std::move(name), std::move(make)});
    }
};

// A window that lives with the objects it works on.
template <class Window, class Owned>
std::shared_ptr<QWidget> WindowOwning(std::shared_ptr<Owned> owned, Window* window) {
    return std::shared_ptr<QWidget>(window, [owned](QWidget* w) { delete w; });
}

}  // namespace quarlen::test

#define QUARLEN_SCREENSHOT_CAT2(a, b) a##b
#define QUARLEN_SCREENSHOT_CAT(a, b) QUARLEN_SCREENSHOT_CAT2(a, b)
// QUARLEN_SCREENSHOT_WINDOW("name", [] { return std::shared_ptr<QWidget>(...); });
#define QUARLEN_SCREENSHOT_WINDOW(name, maker)                                   \
    static const ::quarlen::test::ScreenshotRegistration QUARLEN_SCREENSHOT_CAT( \
        screenshotWindow, __LINE__)(name, maker)
