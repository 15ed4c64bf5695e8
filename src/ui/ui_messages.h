// Messages that pages show to the user (validation refusals, file checks).
// The desktop program shows them in a message box; tests put a recorder in
// its place.
#pragma once

#include <functional>
#include <string>

namespace quarlen {

void ShowUIMessage(const std::string& text);
// An empty handler brings the message box back.
void SetUIMessageHandler(std::function<void(const std::string& text)> handler);

}  // namespace quarlen
