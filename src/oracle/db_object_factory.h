// The database object factory of one database kind: it owns the logon (and
// with it the connection), the dictionary and the SQL executor on that
// connection, and creates the kind's classes by name through the class
// registry: "U" + kind + role + ".T" + kind + role.
#pragma once

#include <memory>
#include <string>

namespace quarlen {

class TDBConnection;
class TDBDictionary;
class TDBHelper;
class TDBLogon;
class TDBLogonOption;
class TSqlExecutor;

// A kind whose lower-case text contains "postgres" is "Postgres", then
// "sql server" "MsSql", "mysql" "Mysql", "sqlite" "Sqlite", "dbf" "DBF";
// any other kind is kept as given ("Oracle").
std::string NormalizeDBType(const std::string& kind);
// "U" + kind + role + ".T" + kind + role, with the kind normalised.
std::string DBClassName(const std::string& kind, const std::string& role);
// The provider name of a kind: the normalised kind with "MsSql" written
// "SQL Server", "Mysql" "MySQL", "Postgres" "PostgreSQL", "Sqlite" "SQLite".
std::string ProviderNameOfKind(const std::string& kind);

// Registers the Oracle classes created by name (logon option, helper,
// dictionary) unless already registered.
void RegisterOracleClasses();

class TDBObjectFactory {
public:
    // Creates the logon, then the dictionary and the SQL executor on its connection.
    explicit TDBObjectFactory(const std::string& kind);
    ~TDBObjectFactory();
    TDBObjectFactory(const TDBObjectFactory&) = delete;
    TDBObjectFactory& operator=(const TDBObjectFactory&) = delete;

    const std::string& GetDBType() const { return kind_; }
    TDBDictionary& GetDictionary() const { return *dictionary_; }
    TDBLogon& GetLogon() const { return *logon_; }
    TSqlExecutor& GetSqlExecutor() const { return *sqlExecutor_; }
    TDBConnection& GetConnection() const;

    // Each fails with "Can not find class type: " + name for an unknown
    // class, and with "Cast Error: TObject to " + expected + ", Real type: "
    // + actual for a class of the wrong base.
    // The dictionary of the connection's provider, bound to the connection.
    static std::unique_ptr<TDBDictionary> CreateDictionary(TDBConnection& connection);
    static std::unique_ptr<TDBHelper> CreateDBHelper(const std::string& kind);
    static std::unique_ptr<TDBLogonOption> CreateLogonOption(const std::string& kind);
    static std::unique_ptr<TDBConnection> CreateConnection(const std::string& kind);
    static std::unique_ptr<TSqlExecutor> CreateSqlExecutor(TDBConnection& connection);
    static std::unique_ptr<TDBLogon> CreateLogon(const std::string& kind);

private:
    std::string kind_;
    // Declared in this order so that the executor and the dictionary go
    // before the logon whose connection they use.
    std::unique_ptr<TDBLogon> logon_;
    std::unique_ptr<TDBDictionary> dictionary_;
    std::unique_ptr<TSqlExecutor> sqlExecutor_;
};

}  // namespace quarlen
