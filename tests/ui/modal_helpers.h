// Driving modal windows from a test: the window's own event loop is running
// while it is shown, so a timer finds it there and acts on it as a user would.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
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
