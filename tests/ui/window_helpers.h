// Helpers of the window tests: answering the message boxes a window shows
// (they are modal, so a timer answers them from inside their own loop) and
// finding a window's controls by name.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <string>
#include <vector>

namespace quarlen::test {

// Closes every message box shown while the object lives and keeps its text;
// a box that asks is answered with the given button.
class MessageBoxAnswerer {
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) {
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible()) continue;
                Texts.push_back(box->text().toStdString());
                if (QAbstractButton* button = box->button(answer))
                    button->click();
                else
                    box->done(answer);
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
