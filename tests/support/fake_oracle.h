// Fixtures for tests against the test OCI library (the Oracle peer): a data
// folder of schema files and the environment that points the product at it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/test_env.h"

namespace quarlen {
class TDBConnection;
}

namespace quarlen::test {

// Sets an environment variable (or removes it, for std::nullopt) and puts
// the previous value back when it goes away.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

// A scratch data folder for the test library. While the object lives,
// QUARLEN_OCI_LIB names the test library, QUARLEN_FAKE_ORACLE_DIR the folder
// and QUARLEN_FAKE_ORACLE_TRACE the trace file of the library's calls
// (lines such as "attach <connect string>", "logon SCOTT NORMAL",
// "execute <sql>", "prefetch 7", "fetch 7 7", "release", "logoff SCOTT").
class FakeOracle {
public:
    FakeOracle();
    ~FakeOracle();
    FakeOracle(const FakeOracle&) = delete;
    FakeOracle& operator=(const FakeOracle&) = delete;

    const std::filesystem::path& Dir() const { return dir_.Path(); }

    // Runs SQLite SQL on <dir>/<SCHEMA>.db (created when missing): CREATE
    // TABLE with Oracle type names (a name with blanks in double quotes,
    // TS "TIMESTAMP(3) WITH TIME ZONE"), INSERTs with ISO date texts, X'..'
    // blobs for RAW and BLOB, CAST('123...' AS BLOB) for NUMBERs past 64 bits,
    // and WITH RECURSIVE for many rows.
    void RunSql(const std::string& schema, const std::string& sql) const;

    // Writes users.txt: from then on only these user:password accounts log on.
    void SetAccounts(const std::vector<std::pair<std::string, std::string>>& accounts) const;

    // Writes count_shift.txt: every "select count(...) from (<query>)" answers
    // its true count plus shift (never below 0), as a source that changed
    // between the count and the read; 0 turns it off.
    void SetCountShift(long shift) const;

    std::vector<std::string> TraceLines() const;
    void ClearTrace() const;

    // Sets user, password and a net service alias on the connection and opens it.
    void Logon(TDBConnection& connection, const std::string& user = "SCOTT",
               const std::string& password = "tiger") const;

private:
    ScratchDir dir_;
    ScopedEnvironment library_;
    ScopedEnvironment folder_;
    ScopedEnvironment trace_;
};

}  // namespace quarlen::test
