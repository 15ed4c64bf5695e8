/*
 * Holds the logon window's behaviour apart from the window itself. The base logic fills the recent
 * connections from the option's store and loads a chosen one into the controls. On connect it
 * saves the controls into the option, applies the option to the connection, connects through
 * TDBLogon and remembers a successful connection under its name. The Oracle logic checks the
 * controls and maps them to and from TOracleDBLogonOption. It also switches the visible controls
 * and the alias list by protocol. Subclasses hook in through virtual methods for validation,
 * control mapping and the connect step.
 */
#include "oracle/db_logon_form.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "base/log.h"
#include "dbaccess/db_connection.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"
#include "oracle/oci_aliases.h"
#include "oracle/oracle_logon_control_names.h"
#include "platform/text_codec.h"
#include "session/logon_control_names.h"

namespace quarlen {

namespace {

// The texts shown in the Connect-as list; the stored Mode is matched against them without regard
// to case.
const char* kConnectAsEntries[] = {"Normal", "SYSDBA", "SYSOPER"};

// The port box shows a number; a text that is none shows the listener's default.
std::string PortBoxText(const std::string& port) {
    int value = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    bool number = !port.empty() && error == std::errc() && end == port.data() + port.size();
    // Examples: "1521" stays "1521", "01521" becomes "1521", and "" or "15a" gives the default
    // port text.
    return number ? std::to_string(value) : kDefaultOraclePort;
}

}  // namespace

// TDBLogonFormLogic

TDBLogonFormLogic::TDBLogonFormLogic(TDBLogon& logon, IDBLogonView& view)
    : logon_(logon), view_(view) {}

TFormModeLayout TDBLogonFormLogic::SetFormUseMode(TFormUseMode mode) {
    mode_ = mode;
    return ApplyFormUseMode(view_, mode);
}

void TDBLogonFormLogic::ConnectionChanged() { FillRecentConnections(); }

void TDBLogonFormLogic::FillRecentConnections() {
    TDBLogonOption& option = logon_.GetLogonOption();
    std::vector<std::string> names;
    option.GetRecentNames(names);
    // With no saved connections the list is cleared with no selection, and the controls keep their
    // values.
    if (names.empty()) {
        view_.SetRecentNames(names, -1);
        return;
    }
    int selected = IndexOrFirst(names, option.ReadLastName(role_));
    view_.SetRecentNames(names, selected);
    // The selected entry's settings are loaded so the controls match what the list shows.
    SelectRecent(names[static_cast<size_t>(selected)]);
}

void TDBLogonFormLogic::SelectRecent(const std::string& name) {
    TDBLogonOption& option = logon_.GetLogonOption();
    // Loads into the logon's single option object, replacing whatever the controls last saved into
    // it.
    option.LoadFromRegistry(name);
    LoadControls(option);
}

void TDBLogonFormLogic::DoConnect() { logon_.Connect(); }

bool TDBLogonFormLogic::Connect() {
    if (!ValidateInput()) return false;
    view_.SetStatus(kStatusConnecting, TStatusColor::WindowText);
    {
        // Scoped so the cursor is restored before the status refresh, and also when the connect
        // throws.
        TBusyCursor busy(view_);
        BeforeConnect();
        TDBLogonOption& option = logon_.GetLogonOption();
        TDBConnection& connection = logon_.GetConnection();
        try {
            // The controls are copied into the option first, so the connection gets exactly what
            // is on screen.
            SaveControls(option);
            option.ApplyToConnections(connection, logon_.GetSSHConnection());
            // Named before a tunnel points the connection at its local end:
            // the name is the database's, whatever local port the tunnel got.
            std::string name = option.GetConnectionName(connection);
            DoConnect();
            if (connection.Connected()) {
                // Only a successful connect is remembered; the name keys both the stored settings
                // and the last-used entry.
                option.SaveToRegistry(name);
                option.WriteLastName(name, role_);
                TLog::GetLogger().Debug(option.GetLogDescription());
            }
        } catch (const std::exception& e) {
            view_.SetStatus(kStatusCannotConnect, TStatusColor::Red);
            // The status turns red before the error is raised again as one message with the hint
            // appended.
            throw std::runtime_error(e.what() + GetConnectHint());
        }
    }
    RefreshStatus();
    // Only the single-logon mode closes the window after a success; the multi-logon mode keeps it
    // open.
    if (logon_.IsConnected() && mode_ == TFormUseMode::fumSingleLogon) view_.CloseForm();
    return logon_.IsConnected();
}

void TDBLogonFormLogic::RefreshStatus() {
    ShowRefreshedStatus(view_, mode_, logon_.IsConnected());
}

// The Oracle form

TInputProblem CheckOracleLogonControls(const TOracleLogonControls& controls) {
    // The first failing check is the one reported. Text made only of spaces counts as empty.
    if (Trim(controls.Username).empty())
        return {"Please input Username", oracle_logon_controls::edtUsername};
    if (Trim(controls.Password).empty())
        return {"Please input Password", oracle_logon_controls::edtPassword};
    // Only TCP/IP needs server, port and SID; any other protocol text is handled as OCI and needs
    // an alias.
    if (controls.Protocol == kTcpIpConnect) {
        if (Trim(controls.Server).empty())
            return {"Please input Server IP", oracle_logon_controls::edtServer};
        if (Trim(controls.Port).empty()) return {"Please input Port", logon_controls::edtPort};
        if (Trim(controls.Sid).empty())
            return {"Please input Database", oracle_logon_controls::edtDatabase};
    } else if (Trim(controls.Alias).empty()) {
        return {"Please select or input Database", oracle_logon_controls::cbbAliases};
    }
    return {};
}

void OracleOptionToControls(const TOracleDBLogonOption& option, TOracleLogonControls& controls) {
    bool tcpIp = option.Protocol == kTcpIpConnect;
    // Choosing again the connection already shown keeps the password typed
    // for it when none was saved.
    bool shown = controls.Username == option.Username &&
                 (tcpIp ? controls.Sid : controls.Alias) == option.Database;
    // Example: the controls show user A on ORCL with a typed password, and the chosen option is
    // user A on ORCL saved without a password, so the typed password stays. A saved password, or a
    // different user or database, replaces it.
    if (!option.Password.empty() || !shown) controls.Password = option.Password;
    controls.Username = option.Username;
    // Any protocol text other than TCP/IP is shown as OCI.
    controls.Protocol = tcpIp ? kTcpIpConnect : kOciConnect;
    controls.Server = option.Server;
    controls.Port = PortBoxText(option.Port);
    controls.SavePassword = option.SavePassword;
    // The database box takes any text: a tnsnames.ora alias or an Easy
    // Connect text ("host:port/service", "host:port:SID").
    if (tcpIp)
        controls.Sid = option.Database;
    else
        controls.Alias = option.Database;
    // A Mode equal to none of the entries leaves Connect-as empty.
    controls.ConnectAs.clear();
    for (const char* entry : kConnectAsEntries)
        if (SameTextAscii(entry, option.Mode)) controls.ConnectAs = entry;
    controls.UseUnicode = TextToBool(option.UseUnicode);
}

void OracleControlsToOption(const TOracleLogonControls& controls, TOracleDBLogonOption& option) {
    bool tcpIp = controls.Protocol == kTcpIpConnect;
    option.Username = Trim(controls.Username);
    option.Password = Trim(controls.Password);
    option.Server = Trim(controls.Server);
    option.SavePassword = controls.SavePassword;
    option.Protocol = tcpIp ? kTcpIpConnect : kOciConnect;
    // Port and Alias are stored without trimming.
    option.Port = controls.Port;
    option.Database = tcpIp ? Trim(controls.Sid) : controls.Alias;
    option.Mode = controls.ConnectAs;
    // Stored as the text "True" or "False", which TextToBool reads back.
    option.UseUnicode = controls.UseUnicode ? "True" : "False";
}

TOracleLogonFormLogic::TOracleLogonFormLogic(TDBLogon& logon, IOracleLogonView& view)
    : TDBLogonFormLogic(logon, view), oracleView_(view) {}

void TOracleLogonFormLogic::FillAliases() {
    // The list is read again on each call, so aliases added since the form opened also appear.
    GetOCIAliases(aliases_);
    oracleView_.SetAliases(aliases_);
}

void TOracleLogonFormLogic::ConnectionChanged() {
    // Aliases come first so the alias box already has its entries when a recent connection is
    // loaded into it.
    FillAliases();
    FillRecentConnections();
}

void TOracleLogonFormLogic::ProtocolChanged(const std::string& protocol) {
    protocol_ = protocol;
    bool tcpIp = protocol == kTcpIpConnect;
    oracleView_.ShowProtocolControls(tcpIp);
    // TCP/IP needs no alias list, so the list is left as it was last filled.
    if (!tcpIp) FillAliases();
}

bool TOracleLogonFormLogic::ValidateInput() {
    TInputProblem problem = CheckOracleLogonControls(oracleView_.ReadControls());
    if (problem.Message.empty()) return true;
    View().ShowMessage(problem.Message);
    View().FocusControl(problem.Control);
    return false;
}

void TOracleLogonFormLogic::LoadControls(const TDBLogonOption& option) {
    // The option must be the Oracle kind; a dynamic_cast of a reference throws std::bad_cast
    // otherwise.
    const auto& oracleOption = dynamic_cast<const TOracleDBLogonOption&>(option);
    // The protocol's controls (and the alias list) first, so that the
    // values written next land in the controls that show them.
    ProtocolChanged(oracleOption.Protocol == kTcpIpConnect ? kTcpIpConnect : kOciConnect);
    // Starting from the current controls lets OracleOptionToControls compare the shown user and
    // database when it decides on the password.
    TOracleLogonControls controls = oracleView_.ReadControls();
    OracleOptionToControls(oracleOption, controls);
    oracleView_.WriteControls(controls);
}

void TOracleLogonFormLogic::SaveControls(TDBLogonOption& option) {
    TOracleLogonControls controls = oracleView_.ReadControls();
    // Keeps protocol_ in step with the protocol being saved.
    protocol_ = controls.Protocol;
    OracleControlsToOption(controls, dynamic_cast<TOracleDBLogonOption&>(option));
}

}  // namespace quarlen
