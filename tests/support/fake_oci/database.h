// The SQLite side of one logged-on session of the test OCI library: the
// schema files attached under their names, the catalogue views, the
// session's NLS settings, and the mapping of SQLite errors to ORA- texts.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sql_translate.h"
#include "value_format.h"

namespace quarlen::fakeoci {

struct NlsSettings {
    NlsSettings();
    DateFormat dateFormat;
    DateFormat timestampFormat;
    DateFormat timestampTzFormat;
    char decimalSeparator = '.';
    int timeZoneMinutes = 0;
};

class Database {
public:
    // Checks the logon against <dir>/users.txt (when present) and attaches
    // the schema files; ORA-01017 for an unknown user or a wrong password.
    Database(const std::filesystem::path& dir, const std::string& user, const std::string& password,
             bool dba);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* Handle() const { return db_; }
    const std::string& User() const { return user_; }
    const std::string& CurrentSchema() const { return currentSchema_; }
    bool IsDba() const { return dba_; }
    const NlsSettings& Nls() const { return nls_; }
    // The whole number in <dir>/count_shift.txt (0 without the file): what
    // every row count of a query moves by, as when rows come or go between
    // the count and the read.
    long CountShift() const;

    void ApplySetting(const SessionSetting& setting);
    // Rebuilds the catalogue tables when any schema changed since the last build.
    void RefreshCatalog();
    sqlite3_stmt* Prepare(const std::string& sql);
    // Runs a statement to its end; the number of rows it changed.
    int Execute(const std::string& sql);
    [[noreturn]] void FailWithSqliteError();
    // Finalizes a statement; a step result other than SQLITE_DONE is raised.
    void Finish(sqlite3_stmt* stmt, int stepResult);

private:
    std::vector<std::string> SchemaFiles() const;
    void AttachSchema(const std::string& name);
    void Attach();
    void AttachNewSchemas();
    void Detach();
    std::string SchemaVersions();

    sqlite3* db_ = nullptr;
    std::filesystem::path dir_;
    std::string user_;
    std::string currentSchema_;
    bool dba_;
    std::vector<std::string> schemas_;
    std::string catalogVersions_;
    NlsSettings nls_;
};

// Fills the SYS catalogue tables (ALL_USERS, ALL_TABLES, ...) from the
// attached schemas.
void BuildCatalog(Database& db, const std::vector<std::string>& schemas);

}  // namespace quarlen::fakeoci
