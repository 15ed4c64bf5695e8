// A logon window for the logon-form logic tests: it records what the logic
// shows (statuses with their colour, messages, focus, busy cursor, recent
// connections) and keeps the values of its controls.
#pragma once

#include <string>
#include <vector>

#include "session/logon_logic.h"

namespace quarlen::test {

// View is the form's view interface (a descendant of IDBLogonView),
// TControls the values of its controls.
template <class View, class TControls>
class RecordingLogonView : public View {
public:
    using Names = std::vector<std::string>;

    TControls Controls;
    Names Statuses;  // text + " " + colour
    Names Messages;
    Names Focused;
    Names Recent;
    int RecentSelected = -2;
    Names Busy;
    int Closed = 0;

    void SetStatus(const std::string& text, TStatusColor color) override {
        static const char* colours[] = {"text", "green", "red"};
        Statuses.push_back(text + " " + colours[static_cast<int>(color)]);
    }
    void SetBusyCursor(bool busy) override { Busy.push_back(busy ? "busy" : "normal"); }
    void ShowMessage(const std::string& text) override { Messages.push_back(text); }
    void FocusControl(const std::string& name) override { Focused.push_back(name); }
    void SetRecentNames(const Names& names, int selected) override {
        Recent = names;
        RecentSelected = selected;
    }
    void CloseForm() override { ++Closed; }
    TControls ReadControls() const override { return Controls; }
    void WriteControls(const TControls& controls) override { Controls = controls; }
};

}  // namespace quarlen::test
