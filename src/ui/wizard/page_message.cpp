/*
 * Shows the refusal text, moves the focus to the control that lacks input, and always answers
 * false.
 */
#include "ui/wizard/page_message.h"

#include <QWidget>

#include "ui/ui_messages.h"

namespace quarlen {

bool RefuseInput(QWidget* control, const std::string& text) {
    ShowUIMessage(text);
    control->setFocus();
    return false;
}

}  // namespace quarlen
