// The messages of page checks ("choice or input table name", ...): shown in
// a message box over the page, which then stays. Tests put a recorder in
// place of the message box.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace quarlen {

using TPageMessageDisplay = std::function<void(QWidget* page, const std::string& text)>;

void ShowPageMessage(QWidget* page, const std::string& text);
// A refused check: shows the message, puts the focus on the control whose
// input is missing, and answers false.
bool RefuseInput(QWidget* control, const std::string& text);
// Replaces how messages are shown; returns the display it replaced. An empty
// display brings the message box back.
TPageMessageDisplay SetPageMessageDisplay(TPageMessageDisplay display);

}  // namespace quarlen
