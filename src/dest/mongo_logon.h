// The MongoDB logon: the connection with its logon settings, and the two
// unattended ways to open it (a session file's logon section, the command
// line). The logon form joins it with the user interface.
#pragma once

#include <string>

#include "dest/mongo_logon_option.h"
#include "mongo/mongo_connection.h"

namespace quarlen {

class TMongoLogon {
public:
    TMongoConnection& GetConnection() { return connection_; }
    TMongoLogonOption& GetLogonOption() { return option_; }

    // Loads the section, connects; a failure to connect is raised as
    // "Can not via ini login database " + database + ". " + the reason.
    // The run's mongo_batch_size and time limits among runParams replace
    // those of the section.
    bool LogonFromIni(const std::string& fileName, const std::string& section,
                      const TParamList& runParams = {});
    // The same from the command line ("Can not via cmd login database ...");
    // a parameter that cannot be read fails with its own message.
    bool LogonFromParams(const TParamList& params);

    void Disconnect() { connection_.Disconnect(); }
    bool IsConnected() { return connection_.IsConnected(); }
    std::string GetConnectionName() const { return option_.GetConnectionName(connection_); }

private:
    bool ConnectOrRaise(const std::string& how);

    TMongoConnection connection_;
    TMongoLogonOption option_;
};

}  // namespace quarlen
