// The MongoDB logon settings: host, port, database and user beside the
// password of the logon option base. They are remembered per connection
// under "Software\Corvane\MongoList", kept in the "TargetDB" section of
// session files and read from the mongo_ parameters of the command line.
#pragma once

#include <string>

#include "session/logon_option.h"

namespace quarlen {

class TMongoConnection;

class TMongoLogonOption : public TLogonOption {
public:
    std::string Host;
    int Port = 0;
    std::string Database;
    std::string Username;
    // Rows per batch insert ("BatchSize", mongo_batch_size); 1 or more.
    int BatchSize = 1000;

    std::string ClassName() const override { return "TMongoLogonOption"; }
    std::string GetRegistryKey() const override;
    // Only the host is required.
    bool Validate() override;
    // A remembered connection without "Port" fails with the store's error.
    void LoadFromRegistry(const std::string& name) override;
    void SaveToRegistry(const std::string& name) override;
    // Missing keys read as host "localhost", port 27017, database "test",
    // batch size 1000; a batch size below 1 is refused.
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    std::string GetTypeName() const override { return "Mongo"; }
    // mongo_host, mongo_port, mongo_database, mongo_username and
    // mongo_password, each falling back to the plain name (host, port, ...).
    // A port that is not a number fails with the number conversion error;
    // mongo_batch_size (default 1000) must be a whole number of 1 or more.
    void LoadFromParams(const TParamList& params) override;
    // mongo_batch_size, when given, replaces the batch size (also one read
    // from a session file).
    void LoadBatchSizeFromParams(const TParamList& params);
    std::string GetCmdLineParams() const override;

    void ApplyToConnection(TMongoConnection& connection) const;
    // user + "@" + host + ":" + port + ":" + database, always with every separator.
    std::string GetConnectionName(const TMongoConnection& connection) const;
};

}  // namespace quarlen
