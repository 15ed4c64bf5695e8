// Every registered window is shown at its own size and checked as a user
// would look at it: the window fits a 1280x800 screen, it is not smaller
// than its layout needs, no
// control is cut off by the window's edge or squeezed below its minimum,
// and no two controls overlap. With QUARLEN_SCREENSHOT_DIR set (see
// scripts/screenshots.sh) each window is saved there as <name>.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <cstdlib>

#include "screenshot_windows.h"

namespace quarlen {
namespace {

using test::ScreenshotWindows;

// The controls a user sees: named, visible, not Qt's own inner parts.
QList<QWidget*> VisibleControls(const QWidget& window) {
    QList<QWidget*> controls;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        QString name = child->objectName();
        if (name.isEmpty() || name.startsWith("qt_") || !child->isVisible()) continue;
        controls.push_back(child);
    }
    return controls;
}

QRect InWindow(const QWidget& window, const QWidget& control) {
    return QRect(control.mapTo(&window, QPoint(0, 0)), control.size());
}

bool Contains(const QWidget& outer, const QWidget& inner) {
    return outer.isAncestorOf(&inner) || &outer == &inner;
}

// The smallest screen the windows are made for.
constexpr QSize kSmallScreen(1280, 800);

void CheckLayout(const std::string& name, const QWidget& window) {
    SCOPED_TRACE(name);
    EXPECT_LE(window.frameGeometry().width(), kSmallScreen.width());
    EXPECT_LE(window.frameGeometry().height(), kSmallScreen.height());
    QSize needed = window.minimumSizeHint();
    EXPECT_GE(window.width(), needed.width());
    EXPECT_GE(window.height(), needed.height());
    QList<QWidget*> controls = VisibleControls(window);
    EXPECT_FALSE(controls.isEmpty());
    for (QWidget* control : controls) {
        std::string control_name = control->objectName().toStdString();
        QRect place = InWindow(window, *control);
        EXPECT_TRUE(window.rect().contains(place)) << control_name << " is cut off";
        QSize minimum = control->minimumSizeHint();
        EXPECT_GE(control->width(), minimum.width()) << control_name << " is squeezed";
        EXPECT_GE(control->height(), minimum.height()) << control_name << " is squeezed";
        for (QWidget* other : controls) {
            if (other <= control || Contains(*control, *other) || Contains(*other, *control))
                continue;
            EXPECT_FALSE(place.intersects(InWindow(window, *other)))
                << control_name << " overlaps " << other->objectName().toStdString();
        }
    }
}

TEST(Screenshots, EveryWindowShowsAllItsControls) {
    ASSERT_FALSE(ScreenshotWindows().empty());
    const char* folder = std::getenv("QUARLEN_SCREENSHOT_DIR");
    if (folder) QDir().mkpath(folder);
    for (const auto& entry : ScreenshotWindows()) {
        std::shared_ptr<QWidget> window = entry.Make();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get())) << entry.Name;
        CheckLayout(entry.Name, *window);
        if (folder) {
            QString file = QDir(folder).filePath(QString::fromStdString(entry.Name) + ".png");
            EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
        }
    }
}

}  // namespace
}  // namespace quarlen
