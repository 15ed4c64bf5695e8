/*
 * Opens the logon's connection from a session-file section or from command-line parameters. Both
 * ways load the option, push it into the connection and connect, and any connect failure is raised
 * again with the way used and the database name.
 */
#include "dest/mongo_logon.h"

#include <stdexcept>

namespace quarlen {

bool TMongoLogon::LogonFromIni(const std::string& fileName, const std::string& section,
                               const TParamList& runParams) {
    option_.LoadFromIni(fileName, section);
    // The run parameters are loaded after the section, so theirs win.
    option_.LoadBatchSizeFromParams(runParams);
    option_.LoadTimeoutsFromParams(runParams);
    return ConnectOrRaise("ini");
}

bool TMongoLogon::LogonFromParams(const TParamList& params) {
    option_.LoadFromParams(params);
    return ConnectOrRaise("cmd");
}

bool TMongoLogon::ConnectOrRaise(const std::string& how) {
    option_.ApplyToConnection(connection_);
    try {
        connection_.Connect();
    } catch (const std::exception& e) {
        throw std::runtime_error("Can not via " + how + " login database " + option_.Database +
                                 ". " + e.what());
    }
    return connection_.IsConnected();
}

}  // namespace quarlen
