// Helpers of the window tests: answering the message boxes a window shows
// (they are modal, so a timer answers them from inside their own loop) and
// finding a window's controls by name.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarlen::test {

// Closes every message box shown while the object lives and keeps its text.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible()) continue;
                Texts.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start(5);
    }
    std::vector<std::string> Texts;

private:
    QTimer timer_;
};

// The named control; the test fails when the window has none.
template <class T>
T* Control(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    if (!control) throw std::runtime_error(std::string("no control ") + name);
    return control;
}

}  // namespace quarlen::test
