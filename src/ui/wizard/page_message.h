// A refused page check: the message is shown (ShowUIMessage) and the focus
// goes to the control whose input is missing, so the user stays on the page.
#pragma once

#include <string>

class QWidget;

namespace quarlen {

// Answers false, for "return RefuseInput(...)" in a view's CheckInput.
bool RefuseInput(QWidget* control, const std::string& text);

}  // namespace quarlen
