#include "ui/wizard/page_message.h"

#include <QMessageBox>
#include <QWidget>
#include <utility>

namespace quarlen {

namespace {

TPageMessageDisplay& Display() {
    static TPageMessageDisplay display;
    return display;
}

}  // namespace

void ShowPageMessage(QWidget* page, const std::string& text) {
    if (Display()) {
        Display()(page, text);
        return;
    }
    QWidget* window = page ? page->window() : nullptr;
    QMessageBox::information(window, "Quarlen", QString::fromStdString(text));
}

bool RefuseInput(QWidget* control, const std::string& text) {
    ShowPageMessage(control, text);
    control->setFocus();
    return false;
}

TPageMessageDisplay SetPageMessageDisplay(TPageMessageDisplay display) {
    return std::exchange(Display(), std::move(display));
}

}  // namespace quarlen
