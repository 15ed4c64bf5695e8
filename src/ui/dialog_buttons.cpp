/*
 * Creates a push button owned by parent, with the given object name and auto-default off.
 */
#include "ui/dialog_buttons.h"

namespace quarlen {

QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace quarlen
