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
    // A mongodb:// or mongodb+srv:// connection string, used instead of the
    // fields above when set; it is kept without its password, which goes to
    // Password (and is stored enciphered like any password).
    std::string Uri;
    // TLS for a host/port logon ("TLS", mongo_tls) and the PEM file of the
    // certificate authorities to trust ("TLSCAFile", mongo_tls_ca_file;
    // empty: the system's trust store). A connection string says its own.
    bool Tls = false;
    std::string TlsCAFile;
    // Seconds; -1 when not set, 0 for no limit. Unset, a connect may take
    // 30 s, and a wait for a reply 5 minutes in a command-line run and
    // without limit in the windows. A connection string's connectTimeoutMS
    // and socketTimeoutMS win over these.
    int ConnectTimeout = -1;
    int SocketTimeout = -1;

    std::string ClassName() const override { return "TMongoLogonOption"; }
    std::string GetRegistryKey() const override;
    // A host or a connection string is required.
    bool Validate() override;
    // A remembered connection without "Port" fails with the store's error.
    void LoadFromRegistry(const std::string& name) override;
    void SaveToRegistry(const std::string& name) override;
    // Missing keys read as host "localhost", port 27017, database "test",
    // batch size 1000, no TLS, time limits unset; a batch size below 1 is
    // refused. "TLS", "TLSCAFile", "ConnectTimeout" and "SocketTimeout" are
    // written only when set, so older files stay as they were.
    void LoadFromIni(const std::string& fileName, const std::string& section) override;
    void SaveToIni(const std::string& fileName, const std::string& section) override;
    std::string GetTypeName() const override { return "Mongo"; }
    // mongo_host, mongo_port, mongo_database, mongo_username and
    // mongo_password, each falling back to the plain name (host, port, ...),
    // mongo_uri, mongo_tls (true or false) and mongo_tls_ca_file. A port
    // that is not a number fails with the number conversion error (with
    // mongo_uri the port may be left out);
    // mongo_batch_size (default 1000) must be a whole number of 1 or more.
    void LoadFromParams(const TParamList& params) override;
    // mongo_batch_size, when given, replaces the batch size (also one read
    // from a session file).
    void LoadBatchSizeFromParams(const TParamList& params);
    // mongo_connect_timeout and mongo_socket_timeout, when given, replace
    // the time limits (also those read from a session file); a value that
    // is not a whole number of seconds from 0 to 86400 is refused by name.
    void LoadTimeoutsFromParams(const TParamList& params);
    std::string GetCmdLineParams() const override;

    void ApplyToConnection(TMongoConnection& connection) const;
    // Sets Uri to the text without its password; a password in the text
    // becomes Password, a database named in it becomes Database.
    void SetUri(const std::string& text);
    // user + "@" + host + ":" + port + ":" + database, always with every separator.
    std::string GetConnectionName(const TMongoConnection& connection) const;
};

}  // namespace quarlen
