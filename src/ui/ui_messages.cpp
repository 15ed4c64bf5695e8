/*
 * Routes page messages and Yes/No questions to a handler set by the caller, or to a QMessageBox
 * over the active window when none is set. Messages and questions keep separate handlers, each
 * held in a function-local static.
 */
#include "ui/ui_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace quarlen {

namespace {

std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

std::function<bool(const std::string&)>& QuestionHandler() {
    static std::function<bool(const std::string&)> handler;
    return handler;
}

}  // namespace

void ShowUIMessage(const std::string& text) {
    if (Handler()) {
        Handler()(text);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), "Quarlen", QString::fromStdString(text));
}

void SetUIMessageHandler(std::function<void(const std::string& text)> handler) {
    Handler() = std::move(handler);
}

bool AskUIQuestion(const std::string& text) {
    // A question handler's answer is returned as is; in the box, No is the default button, so
    // pressing Enter without choosing gives false.
    if (QuestionHandler()) return QuestionHandler()(text);
    return QMessageBox::question(QApplication::activeWindow(), "Quarlen",
                                 QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void SetUIQuestionHandler(std::function<bool(const std::string& text)> handler) {
    QuestionHandler() = std::move(handler);
}

}  // namespace quarlen
