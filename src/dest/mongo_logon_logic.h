// What the MongoDB logon window does, without the window: the use modes, the
// recent connections (remembered with the role "Dest"), the server check,
// the connect steps with their status texts, and the database list read
// through "admin". The window implements the view interface (its controls
// carry the names given below) and calls the logic on its events.
#pragma once

#include <string>
#include <vector>

#include "session/logon_logic.h"

namespace quarlen {

class TMongoLogon;
class TMongoLogonOption;

// The values of the MongoDB logon window's controls.
struct TMongoLogonControls {
    std::string Server = "localhost";  // edServer
    int Port = 27017;                  // edtPort
    std::string Username;              // edUsername
    std::string Password;              // edPassword
    bool SavePassword = false;         // chkSavePassword
    std::string Database = "test";     // cbbDatabase text, chosen or typed
    bool Tls = false;                  // chkTls: TLS for the server above
    // edConnectionString: a mongodb:// or mongodb+srv:// string used
    // instead of the boxes above; a password typed into it moves to the
    // password box.
    std::string ConnectionString;
};

inline constexpr const char* kMongoLogonRole = "Dest";
inline constexpr const char* kPleaseInputServer = "Please input Server.";

// The controls into the option: texts trimmed; a connection string's
// password and database go to the option's Password and Database.
void MongoControlsToOption(const TMongoLogonControls& controls, TMongoLogonOption& option);
// The option shown in the controls.
void MongoOptionToControls(const TMongoLogonOption& option, TMongoLogonControls& controls);

class IMongoLogonView : public IDBLogonView {
public:
    virtual TMongoLogonControls ReadControls() const = 0;
    virtual void WriteControls(const TMongoLogonControls& controls) = 0;
    // The list of cbbDatabase; selectedIndex -1 for no selection.
    virtual void SetDatabaseNames(const std::vector<std::string>& names, int selectedIndex) = 0;
};

class TMongoLogonFormLogic {
public:
    TMongoLogonFormLogic(TMongoLogon& logon, IMongoLogonView& view);
    TMongoLogonFormLogic(const TMongoLogonFormLogic&) = delete;
    TMongoLogonFormLogic& operator=(const TMongoLogonFormLogic&) = delete;

    TMongoLogon& Logon() const { return logon_; }
    TFormUseMode FormUseMode() const { return mode_; }
    // Stores the mode, shows its status text and answers its layout.
    TFormModeLayout SetFormUseMode(TFormUseMode mode);

    // The window was given its connection: fills the recent connections,
    // selects the last one used (or the first) and shows it; without any the
    // server box shows "localhost".
    void ConnectionChanged();
    // Loads the remembered connection and shows it.
    void SelectRecent(const std::string& name);

    // The connect button: checks the server box, saves the controls into
    // the option, connects, remembers the connection under its name and
    // shows the status. On failure the status turns red and the error is
    // raised again. False when the server box was empty (the message was
    // shown) or the connection is not open.
    bool Connect();
    // The database box is dropped down: unless its text was listed last
    // time, connects to "admin" with the controls' settings, lists the
    // databases into the box and disconnects. False when the server box was
    // empty (the message was shown).
    bool ListDatabases();
    // The success text when connected, else the not-connected text.
    void RefreshStatus();

private:
    bool ValidateServer();
    void ConnectWithControls();
    std::vector<std::string> ReadDatabaseNames();

    TMongoLogon& logon_;
    IMongoLogonView& view_;
    TFormUseMode mode_ = TFormUseMode::fumMultiLogon;
    bool listed_ = false;
    std::string listedText_;
};

}  // namespace quarlen
