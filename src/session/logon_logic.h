// What the database and MongoDB logon windows share, without the windows:
// the form use modes with the layout each gives the window, the status
// texts, and the view interface through which the logon logic drives a
// window (its controls carry the names given below).
#pragma once

#include <string>
#include <vector>

namespace quarlen {

enum class TFormUseMode { fumConfig, fumSingleLogon, fumMultiLogon, fumSwitchLogon };

enum class TStatusColor { WindowText, Green, Red };

// How a use mode sets up the window. The window looks its controls
// lblConnect, btnConnect and btnHelp up first; a missing one fails
// with MissingControlMessage.
struct TFormModeLayout {
    std::string ConnectCaption;          // "Test Connection" in fumConfig, else "Connect"
    int ConnectWidthDelta = 0;           // the connect button is 16 pixels wider in fumConfig
    std::string StatusText;              // "" in fumConfig, else "Not Connected."
    std::string FormCaption;             // "Logon - Quarlen" in fumSingleLogon; empty: unchanged
    bool ConnectControlsVisible = true;  // connect, help and status hidden in fumSwitchLogon
};

TFormModeLayout FormModeLayout(TFormUseMode mode);
// "Can not find '" + control + "' in '" + form + "'".
std::string MissingControlMessage(const std::string& control, const std::string& form);

// Status texts.
inline constexpr const char* kStatusConnecting = "Connecting ...";
inline constexpr const char* kStatusConnected = "Connected.";
inline constexpr const char* kStatusSuccessful = "Successful!";  // fumConfig
inline constexpr const char* kStatusCannotConnect = "Cannot Connect.";
inline constexpr const char* kStatusNotConnected = "Not Connected.";

// The entry to select in a list: the one equal to `wanted`, else the first;
// -1 when the list is empty. Recent connections select the last one used,
// database lists the database typed.
int IndexOrFirst(const std::vector<std::string>& names, const std::string& wanted);

// The logon window as the logic drives it.
class IDBLogonView {
public:
    virtual ~IDBLogonView() = default;
    // lblConnect.
    virtual void SetStatus(const std::string& text, TStatusColor color) = 0;
    virtual void SetBusyCursor(bool busy) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void FocusControl(const std::string& controlName) = 0;
    // cbbRecentDatabases; selectedIndex -1 for no selection.
    virtual void SetRecentNames(const std::vector<std::string>& names, int selectedIndex) = 0;
    // A successful connect in fumSingleLogon closes the window.
    virtual void CloseForm() = 0;
};

// Shows the status text of the mode and answers the layout the window applies.
TFormModeLayout ApplyFormUseMode(IDBLogonView& view, TFormUseMode mode);
// The success text of the mode in green when connected, else the
// not-connected text of the mode.
void ShowRefreshedStatus(IDBLogonView& view, TFormUseMode mode, bool connected);

// The busy cursor is shown for the life of the object.
class TBusyCursor {
public:
    explicit TBusyCursor(IDBLogonView& view) : view_(view) { view_.SetBusyCursor(true); }
    ~TBusyCursor() { view_.SetBusyCursor(false); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    IDBLogonView& view_;
};

}  // namespace quarlen
