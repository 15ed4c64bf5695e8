// Driving modal windows from a test: the window's own event loop is running
// while it is shown, so a timer finds it there and acts on it as a user would.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/ui_messages.h"

namespace quarlen::test {

// Runs the action once, on the first visible window of type T, from inside
// that window's modal loop.
template <class T>
void WhenShown(std::function<void(T&)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* wanted = dynamic_cast<T*>(window);
            if (!wanted || !wanted->isVisible()) continue;
            timer->stop();
            timer->deleteLater();
            action(*wanted);
            return;
        }
    });
    timer->start(5);
}

// Presses the named button of the window; fails when there is none.
inline void Press(const QWidget& window, const char* name) {
    auto* button = window.findChild<QPushButton*>(name);
    if (!button) throw std::runtime_error(std::string("no button ") + name);
    button->click();
}

// Puts the text into the named line edit, as typing would leave it.
inline void SetEditText(const QWidget& window, const char* name, const std::string& text) {
    auto* edit = window.findChild<QLineEdit*>(name);
    if (!edit) throw std::runtime_error(std::string("no edit ") + name);
    edit->setText(QString::fromStdString(text));
}

// Records what the windows tell the user and answers their questions.
class UserAnswers {
public:
    UserAnswers() {
        SetUIMessageHandler([this](const std::string& text) { Messages.push_back(text); });
        SetUIQuestionHandler([this](const std::string& text) {
            Questions.push_back(text);
            return Answer;
        });
    }
    ~UserAnswers() {
        SetUIMessageHandler({});
        SetUIQuestionHandler({});
    }
    UserAnswers(const UserAnswers&) = delete;
    UserAnswers& operator=(const UserAnswers&) = delete;

    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    bool Answer = true;
};

}  // namespace quarlen::test
