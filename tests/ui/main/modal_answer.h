// Answers the next modal window of a class that a window under test opens:
// a timer looks for it from inside its own event loop, lets the test read
// and answer it, and stops.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quarlen::test {

template <class Window>
class ModalAnswer {
public:
    // `answer` reads the window and closes it (accept, reject, done...).
    explicit ModalAnswer(std::function<void(Window&)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* window = dynamic_cast<Window*>(widget);
                if (!window || !window->isVisible()) continue;
                ++Answered;
                answer_(*window);
                return;
            }
        });
        timer_.start(5);
    }
    int Answered = 0;

private:
    std::function<void(Window&)> answer_;
    QTimer timer_;
};

}  // namespace quarlen::test
