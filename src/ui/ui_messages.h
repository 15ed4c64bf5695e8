// Messages that pages show to the user (validation refusals, file checks)
// and the Yes/No questions they ask. The desktop program shows them in a
// message box; tests put a recorder or an answerer in its place.
#pragma once

#include <functional>
#include <string>

namespace quarlen {

void ShowUIMessage(const std::string& text);
// An empty handler brings the message box back.
void SetUIMessageHandler(std::function<void(const std::string& text)> handler);

// A question with the buttons Yes and No (the default); true for Yes.
bool AskUIQuestion(const std::string& text);
// An empty handler brings the message box back.
void SetUIQuestionHandler(std::function<bool(const std::string& text)> handler);

}  // namespace quarlen
