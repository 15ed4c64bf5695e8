/*
 * Emulates an Oracle session on top of an in-memory SQLite connection. The constructor checks the
 * logon against users.txt or the schema files and registers Oracle-named SQL functions. It then
 * attaches each <SCHEMA>.db file in the folder as a schema, plus an in-memory SYS. RefreshCatalog
 * attaches files that have appeared since logon and rebuilds the SYS catalogue only when some
 * schema_version has changed. Prepare, Execute and Finish turn SQLite failures into ORA errors
 * through MapSqliteError, and ApplySetting applies ALTER SESSION values, reattaching every schema
 * when the current one changes.
 */
#include "database.h"

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <fstream>

namespace quarlen::fakeoci {

namespace fs = std::filesystem;

namespace {

// Oracle's defaults for an AMERICAN territory session.
constexpr const char* kDefaultDateFormat = "DD-MON-RR";
constexpr const char* kDefaultTimestampFormat = "DD-MON-RR HH.MI.SSXFF AM";
constexpr const char* kDefaultTimestampTzFormat = "DD-MON-RR HH.MI.SSXFF AM TZR";

// The name must be non-empty and use only uppercase letters, digits, _, $ and #, so "SCOTT" passes
// and "scott" or "A-B" fail.
bool IsSchemaName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#';
    });
}

// Embedded quotes are not escaped; every name that reaches it has passed IsSchemaName.
std::string QuoteName(const std::string& name) { return "\"" + name + "\""; }

// The accounts of users.txt ("user:password" per line); false when the file is absent.
bool ReadAccounts(const fs::path& file,
                  std::vector<std::pair<std::string, std::string>>& accounts) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Trailing CRs are stripped so that CRLF files compare the same. Lines without a colon are
        // skipped, and the split happens at the first colon, so a password may contain colons. The
        // user name is uppercased, while the password is kept as written.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        accounts.emplace_back(Upper(line.substr(0, colon)), line.substr(colon + 1));
    }
    return true;
}

// Sets no result, which SQLite returns as NULL, for a wrong argument count, for a namespace other
// than USERENV, or for an unknown parameter. The namespace and parameter are case-insensitive, and
// the Database comes from the user data given at registration.
void SysContext(sqlite3_context* context, int argc, sqlite3_value** argv) {
    auto* db = static_cast<Database*>(sqlite3_user_data(context));
    if (argc != 2) return;
    const char* ns = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const char* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (ns == nullptr || name == nullptr || Upper(ns) != "USERENV") return;
    std::string parameter = Upper(name);
    std::string value;
    if (parameter == "CURRENT_SCHEMA") {
        value = db->CurrentSchema();
    } else if (parameter == "SESSION_USER" || parameter == "CURRENT_USER") {
        value = db->User();
    } else if (parameter == "ISDBA") {
        value = db->IsDba() ? "TRUE" : "FALSE";
    } else {
        return;
    }
    sqlite3_result_text(context, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

// SYSDATE is local time as 'YYYY-MM-DD HH:MM:SS'; SYSTIMESTAMP below is UTC with a zero fraction
// and a +00:00 offset.
void SysDate(sqlite3_context* context, int, sqlite3_value**) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    sqlite3_result_text(context, text, -1, SQLITE_TRANSIENT);
}

void SysTimestamp(sqlite3_context* context, int, sqlite3_value**) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S.000000 +00:00", &utc);
    sqlite3_result_text(context, text, -1, SQLITE_TRANSIENT);
}

// The second argument is returned only when the first is NULL.
void Nvl(sqlite3_context* context, int, sqlite3_value** argv) {
    sqlite3_result_value(context, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

// ORA_HASH(expr [, max_bucket [, seed]]): a 32-bit hash of the value's
// text and the seed, taken modulo max_bucket + 1 as Oracle buckets it; NULL
// hashes to NULL. Not Oracle's hash, but the same value always lands in the
// same bucket, which is all that slices need.
void OraHash(sqlite3_context* context, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
    const auto* text = sqlite3_value_text(argv[0]);
    const int size = sqlite3_value_bytes(argv[0]);
    sqlite3_int64 maxBucket = argc > 1 ? sqlite3_value_int64(argv[1]) : 4294967295LL;
    sqlite3_int64 seed = argc > 2 ? sqlite3_value_int64(argv[2]) : 0;
    // FNV-1a over the value's bytes, with the seed folded into the starting value, so ORA_HASH(x,
    // 3, 1) and ORA_HASH(x, 3, 2) may differ.
    std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(seed);
    for (int i = 0; i < size; ++i) hash = (hash ^ text[i]) * 16777619u;
    // The bits of the last characters reach the low bits that the modulo keeps.
    hash ^= hash >> 16;
    hash *= 0x85ebca6bu;
    hash ^= hash >> 13;
    hash *= 0xc2b2ae35u;
    hash ^= hash >> 16;
    // With the default max bucket the modulus is 2^32 and the whole hash is kept; ORA_HASH(x, 3)
    // lands in bucket 0 to 3.
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(hash % (maxBucket + 1)));
}

// The ORA- text Oracle gives for what SQLite reported.
OraError MapSqliteError(const std::string& message) {
    // The first matching rule wins, so the order matters. For example, "no such column: X" becomes
    // 904 with "\"X\": invalid identifier", and any unmatched message is carried inside ORA-00600.
    auto after = [&](const char* prefix) { return message.substr(std::string(prefix).size()); };
    auto startsWith = [&](const char* prefix) { return message.rfind(prefix, 0) == 0; };
    if (startsWith("no such table:")) return MakeOraError(942, "table or view does not exist");
    if (startsWith("no such column: "))
        return MakeOraError(904, "\"" + after("no such column: ") + "\": invalid identifier");
    if (startsWith("no such function: "))
        return MakeOraError(904, "\"" + after("no such function: ") + "\": invalid identifier");
    if (startsWith("ambiguous column name")) return MakeOraError(918, "column ambiguously defined");
    if (message.find("already exists") != std::string::npos)
        return MakeOraError(955, "name is already used by an existing object");
    if (startsWith("UNIQUE constraint failed"))
        return MakeOraError(1, "unique constraint violated");
    if (startsWith("NOT NULL constraint failed: ")) {
        return MakeOraError(
            1400, "cannot insert NULL into (" + after("NOT NULL constraint failed: ") + ")");
    }
    if (message == "incomplete input") return MakeOraError(921, "unexpected end of SQL command");
    if (message.find("syntax error") != std::string::npos)
        return MakeOraError(933, "SQL command not properly ended");
    return MakeOraError(600, "internal error code, arguments: [sqlite], [" + message + "]");
}

}  // namespace

// Returns the number in count_shift.txt, or 0 when that file is absent or does not start with a
// number.
long Database::CountShift() const {
    std::ifstream in(dir_ / "count_shift.txt");
    long shift = 0;
    return in >> shift ? shift : 0;
}

NlsSettings::NlsSettings()
    : dateFormat(ParseDateFormat(kDefaultDateFormat)),
      timestampFormat(ParseDateFormat(kDefaultTimestampFormat)),
      timestampTzFormat(ParseDateFormat(kDefaultTimestampTzFormat)) {}

// The user name is uppercased, and the current schema starts as that user. Without users.txt, a
// user is known when <USER>.db exists; with it, only an exact user and password pair counts, even
// if the file exists.
Database::Database(const fs::path& dir, const std::string& user, const std::string& password,
                   bool dba)
    : dir_(dir), user_(Upper(user)), currentSchema_(user_), dba_(dba) {
    if (password.empty()) Fail(1005, "null password given; logon denied");
    std::vector<std::pair<std::string, std::string>> accounts;
    bool known = fs::exists(dir_ / (user_ + ".db"));
    if (ReadAccounts(dir_ / "users.txt", accounts)) {
        known = std::find(accounts.begin(), accounts.end(), std::make_pair(user_, password)) !=
                accounts.end();
    }
    if (!known || !IsSchemaName(user_)) Fail(1017, "invalid username/password; logon denied");

    // The main database lives in memory, so every schema is reached through ATTACH. The 5000 ms
    // busy timeout waits out locks held on the attached files.
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db_);
        Fail(600, "internal error code, arguments: [sqlite], [cannot open]");
    }
    sqlite3_busy_timeout(db_, 5000);
    // this is passed as the function's user data, so SYS_CONTEXT reads the live session's schema
    // and user.
    sqlite3_create_function(db_, "SYS_CONTEXT", 2, SQLITE_UTF8, this, SysContext, nullptr, nullptr);
    sqlite3_create_function(db_, "SYSDATE", 0, SQLITE_UTF8, nullptr, SysDate, nullptr, nullptr);
    sqlite3_create_function(db_, "SYSTIMESTAMP", 0, SQLITE_UTF8, nullptr, SysTimestamp, nullptr,
                            nullptr);
    // ORA_HASH is registered once for each arity from 1 to 3, and is marked deterministic.
    for (int args = 1; args <= 3; ++args)
        sqlite3_create_function(db_, "ORA_HASH", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                OraHash, nullptr, nullptr);
    sqlite3_create_function(db_, "NVL", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Nvl,
                            nullptr, nullptr);
    // A constructor that throws never runs the destructor, so the connection is closed here before
    // rethrowing.
    try {
        Attach();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

Database::~Database() { sqlite3_close_v2(db_); }

// Returns the stems of *.db files that are valid schema names, in directory order and unsorted.
// SYS is excluded because it is always attached in memory.
std::vector<std::string> Database::SchemaFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        std::string stem = entry.path().stem().string();
        if (entry.path().extension() == ".db" && IsSchemaName(stem) && stem != "SYS")
            names.push_back(stem);
    }
    return names;
}

void Database::AttachSchema(const std::string& name) {
    // SYS attaches a fresh in-memory database, so the catalogue exists only for this connection.
    // The file name is bound as a parameter, while the alias is quoted into the SQL text.
    std::string file = name == "SYS" ? ":memory:" : (dir_ / (name + ".db")).string();
    sqlite3_stmt* stmt = Prepare("ATTACH DATABASE ?1 AS " + QuoteName(name));
    sqlite3_bind_text(stmt, 1, file.c_str(), -1, SQLITE_TRANSIENT);
    Finish(stmt, sqlite3_step(stmt));
}

// The current schema is attached first so that unqualified names find its
// objects before the catalogue's; the other schemas follow by name.
void Database::Attach() {
    // The user's own schema is listed even when no file for it exists.
    schemas_ = SchemaFiles();
    if (std::find(schemas_.begin(), schemas_.end(), user_) == schemas_.end())
        schemas_.push_back(user_);
    std::sort(schemas_.begin(), schemas_.end());
    AttachSchema(currentSchema_);
    AttachSchema("SYS");
    for (const std::string& schema : schemas_) {
        if (schema != currentSchema_) AttachSchema(schema);
    }
    // The empty version string forces the next RefreshCatalog to rebuild, because SYS has just
    // been reattached empty.
    catalogVersions_.clear();
}

// Schema files made after logon join the session, as new users would.
void Database::AttachNewSchemas() {
    // schemas_ is sorted again only when a new schema was added.
    bool added = false;
    for (const std::string& name : SchemaFiles()) {
        if (std::find(schemas_.begin(), schemas_.end(), name) != schemas_.end()) continue;
        AttachSchema(name);
        schemas_.push_back(name);
        added = true;
    }
    if (added) std::sort(schemas_.begin(), schemas_.end());
}

void Database::Detach() {
    // Detaches SYS and then every listed schema, including the current one, so that Attach can
    // start again from nothing.
    Execute("DETACH DATABASE \"SYS\"");
    for (const std::string& schema : schemas_) Execute("DETACH DATABASE " + QuoteName(schema));
}

void Database::ApplySetting(const SessionSetting& setting) {
    const std::string& name = setting.name;
    if (name == "NLS_DATE_FORMAT") {
        nls_.dateFormat = ParseDateFormat(setting.value);
    } else if (name == "NLS_TIMESTAMP_FORMAT") {
        nls_.timestampFormat = ParseDateFormat(setting.value);
    } else if (name == "NLS_TIMESTAMP_TZ_FORMAT") {
        nls_.timestampTzFormat = ParseDateFormat(setting.value);
    } else if (name == "NLS_NUMERIC_CHARACTERS") {
        // The value must be exactly two different characters, and only the first is kept as the
        // decimal separator: ",." gives ',', while "." or ",," fail with 12705.
        if (setting.value.size() != 2 || setting.value[0] == setting.value[1]) {
            Fail(12705, "Cannot access NLS data files or invalid environment specified");
        }
        nls_.decimalSeparator = setting.value[0];
    } else if (name == "TIME_ZONE") {
        nls_.timeZoneMinutes = ParseTimeZone(setting.value);
    } else if (name == "CURRENT_SCHEMA") {
        // The schema is uppercased and must already be known, or 1435 is raised. Everything is
        // then reattached so the new schema comes first, and Attach clears the versions so the
        // catalogue is rebuilt.
        std::string schema = Upper(setting.value);
        if (std::find(schemas_.begin(), schemas_.end(), schema) == schemas_.end()) {
            Fail(1435, "user does not exist");
        }
        Detach();
        currentSchema_ = schema;
        Attach();
    } else if (name.rfind("NLS_", 0) != 0) {
        Fail(2248, "invalid option for ALTER SESSION");
    }
}

std::string Database::SchemaVersions() {
    std::string versions;
    for (const std::string& schema : schemas_) {
        sqlite3_stmt* stmt = Prepare("PRAGMA " + QuoteName(schema) + ".schema_version");
        if (sqlite3_step(stmt) == SQLITE_ROW)
            versions += std::to_string(sqlite3_column_int64(stmt, 0)) + ",";
        sqlite3_finalize(stmt);
    }
    return versions;
}

void Database::RefreshCatalog() {
    AttachNewSchemas();
    std::string versions = SchemaVersions();
    // When every version matches the last build, the catalogue is left untouched.
    if (versions == catalogVersions_) return;
    BuildCatalog(*this, schemas_);
    catalogVersions_ = versions;
}

// A prepare error becomes its ORA mapping. SQLITE_OK with no statement means the text held only
// whitespace or comments, which raises ORA-00900.
sqlite3_stmt* Database::Prepare(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
        FailWithSqliteError();
    }
    if (stmt == nullptr) Fail(900, "invalid SQL statement");
    return stmt;
}

// Rows are stepped through and discarded. The return value is sqlite3_changes, the rows changed by
// the most recent INSERT, UPDATE or DELETE.
int Database::Execute(const std::string& sql) {
    sqlite3_stmt* stmt = Prepare(sql);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    Finish(stmt, rc);
    return sqlite3_changes(db_);
}

void Database::Finish(sqlite3_stmt* stmt, int stepResult) {
    // The error text is taken before finalizing because sqlite3_finalize can change the
    // connection's error message.
    std::string message = stepResult == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_finalize(stmt);
    if (stepResult != SQLITE_DONE) throw MapSqliteError(message);
}

void Database::FailWithSqliteError() { throw MapSqliteError(sqlite3_errmsg(db_)); }

}  // namespace quarlen::fakeoci
