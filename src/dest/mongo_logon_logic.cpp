/*
 * Drives the MongoDB logon window through its view interface. The recent-connection list fills the
 * controls from the registry; Connect copies the controls into the option, pushes the option into
 * the logon's connection and remembers it once open. Listing databases uses the same connection,
 * pointed at "admin", and always leaves it closed. listed_ and listedText_ spare a second listing
 * while the database box text has not changed since the last one.
 */
#include "dest/mongo_logon_logic.h"

#include <stdexcept>
#include <system_error>

#include "dest/mongo_logon.h"
#include "dest/mongo_logon_control_names.h"
#include "mongo/mongo_dictionary.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// A socket call that failed without setting an error code reports the
// system's text for "no error"; the connect goes on as if nothing failed.
bool IsNoErrorMessage(const std::string& message) {
    return Trim(message) == std::system_category().message(0);
}

// The wire is dropped even when the logout fails; a listing that failed
// must not leave a connection to "admin" behind.
void DisconnectQuietly(TMongoConnection& connection) {
    try {
        connection.Disconnect();
    } catch (const std::exception&) {
    }
}

}  // namespace

void MongoControlsToOption(const TMongoLogonControls& controls, TMongoLogonOption& option) {
    option.Username = Trim(controls.Username);
    option.Password = Trim(controls.Password);
    option.Host = Trim(controls.Server);
    option.Database = Trim(controls.Database);
    option.SavePassword = controls.SavePassword;
    option.Port = controls.Port;
    option.Tls = controls.Tls;
    // The connection string is set last, so a password or database it carries replaces the ones
    // taken from the boxes.
    option.SetUri(Trim(controls.ConnectionString));
}

void MongoOptionToControls(const TMongoLogonOption& option, TMongoLogonControls& controls) {
    controls.Username = option.Username;
    controls.Password = option.Password;
    controls.SavePassword = option.SavePassword;
    controls.Server = option.Host;
    controls.Port = option.Port;
    controls.Database = option.Database;
    controls.Tls = option.Tls;
    controls.ConnectionString = option.Uri;
}

TMongoLogonFormLogic::TMongoLogonFormLogic(TMongoLogon& logon, IMongoLogonView& view)
    : logon_(logon), view_(view) {}

TFormModeLayout TMongoLogonFormLogic::SetFormUseMode(TFormUseMode mode) {
    mode_ = mode;
    return ApplyFormUseMode(view_, mode);
}

void TMongoLogonFormLogic::ConnectionChanged() {
    TMongoLogonOption& option = logon_.GetLogonOption();
    std::vector<std::string> names;
    option.GetRecentNames(names);
    int selected = IndexOrFirst(names, option.ReadLastName(kMongoLogonRole));
    view_.SetRecentNames(names, selected);
    // A negative index means there is no recent connection to show.
    if (selected >= 0) {
        SelectRecent(names[static_cast<size_t>(selected)]);
        return;
    }
    TMongoLogonControls controls = view_.ReadControls();
    controls.Server = "localhost";
    view_.WriteControls(controls);
}

void TMongoLogonFormLogic::SelectRecent(const std::string& name) {
    TMongoLogonOption& option = logon_.GetLogonOption();
    option.LoadFromRegistry(name);
    TMongoLogonControls controls = view_.ReadControls();
    MongoOptionToControls(option, controls);
    view_.WriteControls(controls);
}

// A connection string names its servers itself.
bool TMongoLogonFormLogic::ValidateServer() {
    TMongoLogonControls controls = view_.ReadControls();
    // Trimming makes a box holding only blanks count as empty.
    if (!Trim(controls.Server).empty() || !Trim(controls.ConnectionString).empty()) return true;
    view_.ShowMessage(kPleaseInputServer);
    view_.FocusControl(mongo_logon_controls::edServer);
    return false;
}

void TMongoLogonFormLogic::ConnectWithControls() {
    TMongoLogonOption& option = logon_.GetLogonOption();
    MongoControlsToOption(view_.ReadControls(), option);
    // The option is pushed into the connection before every connect, so the controls' latest
    // values are used.
    option.ApplyToConnection(logon_.GetConnection());
    try {
        logon_.GetConnection().Connect();
    } catch (const std::exception& e) {
        // Only an error other than the "no error" text stops the connect.
        if (!IsNoErrorMessage(e.what())) throw;
    }
}

bool TMongoLogonFormLogic::Connect() {
    if (!ValidateServer()) return false;
    view_.SetStatus(kStatusConnecting, TStatusColor::WindowText);
    bool connected = false;
    {
        // The busy cursor lasts only until this block ends, before the final status is shown.
        TBusyCursor busy(view_);
        try {
            ConnectWithControls();
            connected = logon_.IsConnected();
            if (connected) {
                TMongoLogonOption& option = logon_.GetLogonOption();
                std::string name = option.GetConnectionName(logon_.GetConnection());
                // The connection is remembered only once it is open, under the name built from it.
                option.SaveToRegistry(name);
                option.WriteLastName(name, kMongoLogonRole);
            }
        } catch (const std::exception& e) {
            view_.SetStatus(kStatusCannotConnect, TStatusColor::Red);
            // The error is raised again as a runtime_error carrying the same text, after the
            // status turned red.
            throw std::runtime_error(e.what());
        }
    }
    // Success only when the connection is open: a connect whose error was
    // ignored may have left none.
    ShowRefreshedStatus(view_, mode_, connected);
    // Only single-logon mode closes the window, and only on success.
    if (connected && mode_ == TFormUseMode::fumSingleLogon) view_.CloseForm();
    return connected;
}

std::vector<std::string> TMongoLogonFormLogic::ReadDatabaseNames() {
    TMongoLogonOption& option = logon_.GetLogonOption();
    MongoControlsToOption(view_.ReadControls(), option);
    TMongoConnection& connection = logon_.GetConnection();
    option.ApplyToConnection(connection);
    // Users are kept in "admin", and the list is an admin command.
    connection.Database = "admin";
    std::vector<std::string> names;
    try {
        connection.Connect();
        TMongoDictionary dictionary;
        dictionary.SetConnection(&connection);
        names = dictionary.GetDatabaseNames();
    } catch (const std::exception&) {
        DisconnectQuietly(connection);
        // The connection is closed before the error goes on.
        throw;
    }
    connection.Disconnect();
    return names;
}

bool TMongoLogonFormLogic::ListDatabases() {
    // The text is compared untrimmed with the one recorded after the last listing.
    if (listed_ && view_.ReadControls().Database == listedText_) return true;
    if (!ValidateServer()) return false;
    std::vector<std::string> names;
    try {
        TBusyCursor busy(view_);
        names = ReadDatabaseNames();
    } catch (const std::exception&) {
        // The status is refreshed before the error goes on, since the connection may have been
        // closed.
        RefreshStatus();
        throw;
    }
    // The entry matching the trimmed box text is selected, as IndexOrFirst decides.
    view_.SetDatabaseNames(names, IndexOrFirst(names, Trim(view_.ReadControls().Database)));
    listed_ = true;
    // The text is read again after the list was set, so the next comparison sees what the box
    // shows now.
    listedText_ = view_.ReadControls().Database;
    // The listing used the logon's connection: one that was open is closed now.
    RefreshStatus();
    return true;
}

void TMongoLogonFormLogic::RefreshStatus() {
    ShowRefreshedStatus(view_, mode_, logon_.IsConnected());
}

}  // namespace quarlen
