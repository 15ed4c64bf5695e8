// Buttons of the dialogs built in code: named for the tests and the
// screenshots, and never "default" by accident (only the button a dialog
// names as default answers Enter).
#pragma once

#include <QPushButton>

namespace quarlen {

QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& caption);

}  // namespace quarlen
