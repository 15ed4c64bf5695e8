/*
 * Turns a database kind into the registry class names of its logon option, helper and dictionary,
 * and into the provider name a connection carries. The factory constructor registers the Oracle
 * classes first, then creates the logon and binds a dictionary and a SQL executor to the logon's
 * connection, so all three share one connection. The static creators build objects by class name.
 * The provider name set by CreateConnection is what CreateDictionary later reads to choose its
 * class.
 */
#include "oracle/db_object_factory.h"

#include "base/rtti_util.h"
#include "dbaccess/db_connection.h"
#include "oracle/db_dictionary.h"
#include "oracle/db_helper.h"
#include "oracle/db_logon.h"
#include "oracle/db_logon_option.h"
#include "oracle/sql_executor.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Registers only when the qualified name is not yet in the registry, so building a second factory
// does not register the same class again.
template <typename T>
void RegisterUnlessKnown(const std::string& name) {
    if (!TRttiUtil::IsRegistered(TRttiUtil::QualifiedName(name))) TRttiUtil::RegisterClass<T>(name);
}

}  // namespace

std::string NormalizeDBType(const std::string& kind) {
    // Matched in this order by substring of the lower-cased kind, so "Microsoft SQL Server" gives
    // "MsSql" and "MySQL Community" gives "Mysql"; the first match wins.
    static const std::pair<const char*, const char*> kKinds[] = {{"postgres", "Postgres"},
                                                                 {"sql server", "MsSql"},
                                                                 {"mysql", "Mysql"},
                                                                 {"sqlite", "Sqlite"},
                                                                 {"dbf", "DBF"}};
    std::string lower = LowerAscii(kind);
    for (const auto& [part, normalized] : kKinds)
        if (lower.find(part) != std::string::npos) return normalized;
    return kind;
}

// Example: kind "Oracle" and role "DBHelper" give "UOracleDBHelper.TOracleDBHelper"; kind
// "PostgreSQL" and role "DBDictionary" give "UPostgresDBDictionary.TPostgresDBDictionary".
std::string DBClassName(const std::string& kind, const std::string& role) {
    std::string name = NormalizeDBType(kind) + role;
    return "U" + name + ".T" + name;
}

std::string ProviderNameOfKind(const std::string& kind) {
    static const std::pair<const char*, const char*> kProviders[] = {{"MsSql", "SQL Server"},
                                                                     {"Mysql", "MySQL"},
                                                                     {"Postgres", "PostgreSQL"},
                                                                     {"Sqlite", "SQLite"}};
    // Normalising first lets any spelling of a kind reach one provider name: "sql server" becomes
    // "MsSql", then "SQL Server". A kind with no entry, such as "Oracle", is returned as
    // normalised.
    std::string normalized = NormalizeDBType(kind);
    for (const auto& [short_name, provider] : kProviders)
        if (normalized == short_name) return provider;
    return normalized;
}

void RegisterOracleClasses() {
    RegisterUnlessKnown<TOracleDBLogonOption>("OracleDBLogonOption");
    RegisterUnlessKnown<TOracleDBHelper>("OracleDBHelper");
    RegisterUnlessKnown<TOracleDBDictionary>("OracleDBDictionary");
}

TDBObjectFactory::TDBObjectFactory(const std::string& kind) : kind_(kind) {
    // The classes of the kind must be known before the first is created by name.
    RegisterOracleClasses();
    // The logon goes first because the dictionary and the executor are bound to the connection it
    // owns.
    logon_ = CreateLogon(kind);
    dictionary_ = CreateDictionary(logon_->GetConnection());
    sqlExecutor_ = CreateSqlExecutor(logon_->GetConnection());
}

TDBObjectFactory::~TDBObjectFactory() = default;

TDBConnection& TDBObjectFactory::GetConnection() const { return logon_->GetConnection(); }

std::unique_ptr<TDBDictionary> TDBObjectFactory::CreateDictionary(TDBConnection& connection) {
    // The class comes from the connection's provider name, not from kind_, so a connection made by
    // CreateConnection("Oracle") gets "UOracleDBDictionary.TOracleDBDictionary".
    auto dictionary = TRttiUtil::CreateByNameAs<TDBDictionary>(
        DBClassName(connection.ProviderName, "DBDictionary"), "TDBDictionary");
    dictionary->SetConnection(&connection);
    return dictionary;
}

std::unique_ptr<TDBHelper> TDBObjectFactory::CreateDBHelper(const std::string& kind) {
    return TRttiUtil::CreateByNameAs<TDBHelper>(DBClassName(kind, "DBHelper"), "TDBHelper");
}

std::unique_ptr<TDBLogonOption> TDBObjectFactory::CreateLogonOption(const std::string& kind) {
    return TRttiUtil::CreateByNameAs<TDBLogonOption>(DBClassName(kind, "DBLogonOption"),
                                                     "TDBLogonOption");
}

std::unique_ptr<TDBConnection> TDBObjectFactory::CreateConnection(const std::string& kind) {
    auto connection = std::make_unique<TDBConnection>();
    // Only the provider name is set here, and CreateDictionary later chooses its class from it.
    connection->ProviderName = ProviderNameOfKind(kind);
    return connection;
}

std::unique_ptr<TSqlExecutor> TDBObjectFactory::CreateSqlExecutor(TDBConnection& connection) {
    return std::make_unique<TUniSqlExecutor>(connection);
}

std::unique_ptr<TDBLogon> TDBObjectFactory::CreateLogon(const std::string& kind) {
    return std::make_unique<TDBLogon>(kind);
}

}  // namespace quarlen
