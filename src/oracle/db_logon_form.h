// What the database logon window does, without the window: the form use
// modes, the recent connections, the input checks, the connect steps and
// the status texts. The window implements the view interface (its controls
// carry the names given below) and calls the logic on its events.
#pragma once

#include <string>
#include <vector>

#include "session/logon_logic.h"

namespace quarlen {

class TDBLogon;
class TDBLogonOption;
class TOracleDBLogonOption;

class TDBLogonFormLogic {
public:
    TDBLogonFormLogic(TDBLogon& logon, IDBLogonView& view);
    virtual ~TDBLogonFormLogic() = default;
    TDBLogonFormLogic(const TDBLogonFormLogic&) = delete;
    TDBLogonFormLogic& operator=(const TDBLogonFormLogic&) = delete;

    TDBLogon& Logon() const { return logon_; }
    TFormUseMode FormUseMode() const { return mode_; }
    // Stores the mode, shows its status text and answers its layout.
    TFormModeLayout SetFormUseMode(TFormUseMode mode);

    // The window was given its connection: fills its lists.
    virtual void ConnectionChanged();
    // Fills the recent connections; selects the last one used (or the
    // first) and shows its settings.
    void FillRecentConnections();
    // Loads the remembered connection and shows it.
    void SelectRecent(const std::string& name);

    // The connect button: checks the input, saves the controls into the
    // option, connects (tunnel first when asked for), remembers the
    // connection under its name and shows the status. On failure the status
    // turns red and the error is raised again with GetConnectHint appended.
    // False when the input check failed (its message was shown).
    bool Connect();
    // The success text when connected, else the not-connected text.
    void RefreshStatus();

protected:
    // Shows the message and focuses the control of the first failing check.
    virtual bool ValidateInput() = 0;
    virtual void BeforeConnect() {}
    virtual void DoConnect();
    // Appended to the message of a failed connect.
    virtual std::string GetConnectHint() const { return {}; }
    virtual void LoadControls(const TDBLogonOption& option) = 0;
    virtual void SaveControls(TDBLogonOption& option) = 0;

    IDBLogonView& View() const { return view_; }

private:
    TDBLogon& logon_;
    IDBLogonView& view_;
    TFormUseMode mode_ = TFormUseMode::fumMultiLogon;
    // "Last" + role + "Server": the Oracle logon of this program has no role.
    std::string role_;
};

// The values of the Oracle logon window's controls.
struct TOracleLogonControls {
    std::string Protocol = "OCI Connect";  // rgProtocol: "OCI Connect" or "TCP/IP Connect"
    std::string Server = "127.0.0.1";      // edtServer
    std::string Port = "1521";             // edtPort
    std::string Sid;                       // edtDatabase (TCP/IP)
    std::string Alias;                     // cbbAliases text (OCI), chosen or typed
    std::string Username;                  // edtUsername
    std::string Password;                  // edtPassword
    bool SavePassword = false;             // chkSavePassword
    std::string ConnectAs = "Normal";  // cbbConnectAs: "Normal", "SYSDBA", "SYSOPER" or "" (none)
    bool UseUnicode = true;            // chkUseUnicode
};

struct TInputProblem {
    std::string Message;  // empty: the input is complete
    std::string Control;  // the control to focus
};

// The checks of the connect button, in order: "Please input Username",
// "Please input Password"; TCP/IP: "Please input Server IP", "Please input
// Port", "Please input Database"; OCI: "Please select or input Database".
TInputProblem CheckOracleLogonControls(const TOracleLogonControls& controls);
// The option shown in the controls: the port as a number (1521 when it is
// none); the SID box gets Database for TCP/IP, the database box of OCI gets
// Database whether or not it is an alias of the list (it may be an Easy
// Connect text); "Connect as" the entry equal to Mode without regard to
// case. A saved option without password keeps the password of the controls
// when they show the same user and database.
void OracleOptionToControls(const TOracleDBLogonOption& option, TOracleLogonControls& controls);
// The controls into the option; texts of user, password, server and SID trimmed.
void OracleControlsToOption(const TOracleLogonControls& controls, TOracleDBLogonOption& option);

class IOracleLogonView : public IDBLogonView {
public:
    virtual TOracleLogonControls ReadControls() const = 0;
    virtual void WriteControls(const TOracleLogonControls& controls) = 0;
    // cbbAliases entries.
    virtual void SetAliases(const std::vector<std::string>& aliases) = 0;
    // TCP/IP shows server, port and SID box and hides the alias box; OCI the other way.
    virtual void ShowProtocolControls(bool tcpIp) = 0;
};

class TOracleLogonFormLogic : public TDBLogonFormLogic {
public:
    TOracleLogonFormLogic(TDBLogon& logon, IOracleLogonView& view);

    // Fills the alias list, then the recent connections.
    void ConnectionChanged() override;
    // The protocol choice changed: shows its controls; OCI refills the aliases.
    void ProtocolChanged(const std::string& protocol);
    const std::vector<std::string>& Aliases() const { return aliases_; }

protected:
    bool ValidateInput() override;
    void LoadControls(const TDBLogonOption& option) override;
    void SaveControls(TDBLogonOption& option) override;

private:
    void FillAliases();

    IOracleLogonView& oracleView_;
    std::vector<std::string> aliases_;
    std::string protocol_ = "OCI Connect";
};

}  // namespace quarlen
