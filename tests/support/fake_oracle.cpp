/*
 * Builds the fixture that points the test OCI library at a scratch folder by swapping environment
 * variables for its lifetime, and writes or reads the files in that folder. Each ScopedEnvironment
 * saves the prior value before applying its own, and its destructor puts it back, so FakeOracle's
 * three variables undo themselves when it is destroyed. RunSql, SetAccounts and SetCountShift
 * write files into Dir(), while TraceLines and ClearTrace read or remove the trace file named by
 * QUARLEN_FAKE_ORACLE_TRACE.
 */
#include "support/fake_oracle.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "dbaccess/db_connection.h"

namespace quarlen::test {

namespace {

// Returns nullopt for an unset variable, which differs from one set to an empty string, so
// restoring can unset it rather than set it to "".
std::optional<std::string> CurrentValue(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// The overwrite flag of 1 makes setenv replace any value already there.
void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

}  // namespace

// previous_ is read through name_ rather than name, which has already been moved from; this relies
// on name_ being declared before previous_.
ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)), previous_(CurrentValue(name_)) {
    Apply(name_, value);
}

ScopedEnvironment::~ScopedEnvironment() { Apply(name_, previous_); }

// dir_ is declared before the ScopedEnvironment members, so its path exists when folder_ and
// trace_ are built, and the variables are restored before dir_ is destroyed.
FakeOracle::FakeOracle()
    : library_("QUARLEN_OCI_LIB", std::string(QUARLEN_FAKE_OCI_LIB)),
      folder_("QUARLEN_FAKE_ORACLE_DIR", dir_.Path().string()),
      trace_("QUARLEN_FAKE_ORACLE_TRACE", (dir_.Path() / "trace.log").string()) {}

FakeOracle::~FakeOracle() = default;

void FakeOracle::RunSql(const std::string& schema, const std::string& sql) const {
    std::string file = (Dir() / (schema + ".db")).string();
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the message is read from that
    // handle and the handle is closed before throwing.
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
        std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + file + ": " + message);
    }
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it; freeing a null pointer does nothing.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("fixture SQL failed on " + file + ": " + message);
}

void FakeOracle::SetAccounts(
    const std::vector<std::pair<std::string, std::string>>& accounts) const {
    // Truncating replaces any earlier account list instead of adding to it.
    std::ofstream out(Dir() / "users.txt", std::ios::trunc);
    for (const auto& [user, password] : accounts) out << user << ':' << password << '\n';
}

void FakeOracle::SetCountShift(long shift) const {
    std::ofstream out(Dir() / "count_shift.txt", std::ios::trunc);
    out << shift << '\n';
}

std::vector<std::string> FakeOracle::TraceLines() const {
    std::vector<std::string> lines;
    // A missing trace file gives an empty list, because the stream fails on the first getline.
    std::ifstream in(Dir() / "trace.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Removing a trace file that does not exist returns false instead of throwing.
void FakeOracle::ClearTrace() const { std::filesystem::remove(Dir() / "trace.log"); }

void FakeOracle::Logon(TDBConnection& connection, const std::string& user,
                       const std::string& password) const {
    connection.Username = user;
    connection.Password = password;
    connection.Server = "FAKEDB";
    connection.Open();
}

}  // namespace quarlen::test
