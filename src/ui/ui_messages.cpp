#include "ui/ui_messages.h"

#include <QApplication>
#include <QMessageBox>

namespace quarlen {

namespace {

std::function<void(const std::string&)>& Handler() {
    static std::function<void(const std::string&)> handler;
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

}  // namespace quarlen
