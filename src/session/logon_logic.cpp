/*
 * Turns a form use mode into a window layout and drives the status label of an IDBLogonView.
 * FormModeLayout is the one source of per-mode values, and both ApplyFormUseMode and
 * ShowRefreshedStatus reuse its StatusText, so a refresh without a connection shows the same text
 * as the first setup.
 */
#include "session/logon_logic.h"

#include <algorithm>

namespace quarlen {

TFormModeLayout FormModeLayout(TFormUseMode mode) {
    TFormModeLayout layout;
    layout.ConnectCaption = "Connect";
    layout.StatusText = kStatusNotConnected;
    // The defaults above suit fumMultiLogon, which changes nothing; each other mode overrides only
    // its own fields, e.g. fumConfig gets "Test Connection", 16 extra pixels and an empty status.
    switch (mode) {
        case TFormUseMode::fumConfig:
            layout.ConnectCaption = "Test Connection";
            layout.ConnectWidthDelta = 16;
            layout.StatusText.clear();
            break;
        case TFormUseMode::fumSingleLogon:
            layout.FormCaption = "Logon - Quarlen";
            break;
        case TFormUseMode::fumSwitchLogon:
            layout.ConnectControlsVisible = false;
            break;
        case TFormUseMode::fumMultiLogon:
            break;
    }
    return layout;
}

std::string MissingControlMessage(const std::string& control, const std::string& form) {
    return "Can not find '" + control + "' in '" + form + "'";
}

int IndexOrFirst(const std::vector<std::string>& names, const std::string& wanted) {
    if (names.empty()) return -1;
    auto found = std::find(names.begin(), names.end(), wanted);
    // Example: {"A","B"} with "B" gives 1, and with "C" gives 0.
    return found == names.end() ? 0 : static_cast<int>(found - names.begin());
}

TFormModeLayout ApplyFormUseMode(IDBLogonView& view, TFormUseMode mode) {
    TFormModeLayout layout = FormModeLayout(mode);
    view.SetStatus(layout.StatusText, TStatusColor::WindowText);
    return layout;
}

void ShowRefreshedStatus(IDBLogonView& view, TFormUseMode mode, bool connected) {
    if (connected)
        view.SetStatus(mode == TFormUseMode::fumConfig ? kStatusSuccessful : kStatusConnected,
                       TStatusColor::Green);
    else
        view.SetStatus(FormModeLayout(mode).StatusText, TStatusColor::WindowText);
}

}  // namespace quarlen
