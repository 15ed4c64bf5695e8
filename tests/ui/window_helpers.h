// Helpers of the window tests: answering the message boxes, questions and
// other modal windows a window shows (they are modal, so a timer finds them
// from inside their own loop and acts on them as a user would) and finding a
// window's controls by name.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/ui_messages.h"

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


// The first visible top-level window of class T (also one without Q_OBJECT),
// or null.
template <class T>
T* VisibleWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* wanted = dynamic_cast<T*>(window);
        if (wanted && wanted->isVisible()) return wanted;
    }
    return nullptr;
}


// Runs the action once, on the first visible window of type T, from inside
// that window's modal loop.
template <class T>
void WhenShown(std::function<void(T&)> action) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        T* wanted = VisibleWindow<T>();
        if (!wanted) return;
        timer->stop();
        timer->deleteLater();
        action(*wanted);
    });
    timer->start(5);
}

// Answers every modal window of class Window shown while the object lives;
// `answer` reads the window and closes it (accept, reject, done...).
template <class Window>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Window&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            Window* window = VisibleWindow<Window>();
            if (!window) return;
            ++Answered;
            answer_(*window);
        });
        timer_.start(5);
    }
    int Answered = 0;

private:
    std::function<void(Window&)> answer_;
    QTimer timer_;
};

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
