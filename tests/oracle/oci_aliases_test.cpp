// The alias list of tnsnames.ora: the tokenising rules and where the file is looked for.
#include "oracle/oci_aliases.h"

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "support/fake_oracle.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;
using Aliases = std::vector<std::string>;
using test::ScopedEnvironment;

// Each case gives a file text and the aliases ParseTnsAliases must return, in file order.
TEST(TnsAliases, Tokenising) {
    struct Case {
        const char* name;
        const char* text;
        Aliases aliases;
    };
    const Case cases[] = {
        {"domain WORLD dropped, other domains kept",
         "ORCL.WORLD = (DESCRIPTION = (ADDRESS = (PROTOCOL = TCP)(HOST = h1)(PORT = 1521))"
         "(CONNECT_DATA = (SID = ORCL)))\n"
         "SALES.EXAMPLE.COM =\n  (DESCRIPTION =\n    (ADDRESS = (PROTOCOL = TCP)(HOST = h2)(PORT = "
         "1521))\n  )\n",
         {"ORCL", "SALES.EXAMPLE.COM"}},
        {"dash and digits",
         "my-db = (DESCRIPTION=(ADDRESS=(HOST=x)))\ndb2-19c=(DESCRIPTION=)",
         {"my-db", "db2-19c"}},
        {"world in any case", "hr.world=(x)\nHR2.World = (y)", {"hr", "HR2"}},
        {"comment lines and trailing comments",
         "# ORCL = (commented out)\n   # another = (x)\nXE = (DESCRIPTION = # note = here\n (SID = "
         "XE))\n",
         {"XE"}},
        {"names inside descriptors are not aliases",
         "A = (DESCRIPTION = (ADDRESS_LIST = (ADDRESS = (HOST = inner.example.com)(PORT = 1)))"
         "(CONNECT_DATA = (SERVICE_NAME = svc.world)))\nB=(x)",
         {"A", "B"}},
        {"quoted values are skipped",
         "A = (DESCRIPTION = (PASSWORD = \"p=(q\"))\nB = (x)",
         {"A", "B"}},
        {"unterminated quote keeps what was found",
         "A = (x)\nB = (y = \"open\nC = (z)",
         {"A", "B"}},
        {"stray closing parenthesis", "A = (x))\nB = (y)", {"A", "B"}},
        {"no entries", "", {}},
        {"CRLF lines", "A =\r\n (x)\r\nB.WORLD =\r\n (y)\r\n", {"A", "B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTnsAliases(c.text), c.aliases) << c.name;
}

class TnsFileTest : public ::testing::Test {
protected:
    // Creates the folder as needed, writes tnsnames.ora into it, and returns the file's path for
    // comparison with FindTnsNamesFile.
    fs::path Write(const fs::path& folder, const std::string& text) {
        fs::create_directories(folder);
        WriteTextFile(folder / "tnsnames.ora", text);
        return folder / "tnsnames.ora";
    }

    test::ScratchDir dir_;
};

// A file exists under both TNS_ADMIN and ORACLE_HOME/network/admin, and the TNS_ADMIN one must be
// chosen.
TEST_F(TnsFileTest, TnsAdminComesFirst) {
    fs::path admin = Write(dir_.Path() / "admin", "FROM_ADMIN = (x)");
    Write(dir_.Path() / "home/network/admin", "FROM_HOME = (x)");
    ScopedEnvironment tnsAdmin("TNS_ADMIN", (dir_.Path() / "admin").string());
    ScopedEnvironment home("ORACLE_HOME", (dir_.Path() / "home").string());
    EXPECT_EQ(FindTnsNamesFile(), admin);
    // Pre-filled so the check shows that GetOCIAliases replaces the list rather than appending to
    // it.
    Aliases aliases{"stale"};
    GetOCIAliases(aliases);
    EXPECT_EQ(aliases, Aliases{"FROM_ADMIN"});
}

TEST_F(TnsFileTest, OracleHomeFoldersWhenTnsAdminHasNoFile) {
    // TNS_ADMIN names a folder with no file in it, so the search falls through to the ORACLE_HOME
    // folders.
    ScopedEnvironment tnsAdmin("TNS_ADMIN", (dir_.Path() / "empty").string());
    ScopedEnvironment home("ORACLE_HOME", (dir_.Path() / "home").string());
    // net80/admin is used while it holds the only file; once network/admin has one, that file is
    // preferred.
    fs::path old = Write(dir_.Path() / "home/net80/admin", "OLD = (x)");
    EXPECT_EQ(FindTnsNamesFile(), old);
    fs::path current = Write(dir_.Path() / "home/network/admin", "CURRENT = (x)");
    EXPECT_EQ(FindTnsNamesFile(), current);
    Aliases aliases;
    GetOCIAliases(aliases);
    EXPECT_EQ(aliases, Aliases{"CURRENT"});
}

TEST_F(TnsFileTest, NoClientLeavesTheListUnchanged) {
    // With both variables unset, no file is found and the list keeps its old entry.
    ScopedEnvironment tnsAdmin("TNS_ADMIN", std::nullopt);
    ScopedEnvironment home("ORACLE_HOME", std::nullopt);
    EXPECT_TRUE(FindTnsNamesFile().empty());
    Aliases aliases{"kept"};
    GetOCIAliases(aliases);
    EXPECT_EQ(aliases, Aliases{"kept"});

    // An ORACLE_HOME with no tnsnames.ora anywhere also leaves the list as it was.
    ScopedEnvironment noFile("ORACLE_HOME", (dir_.Path() / "nothing").string());
    GetOCIAliases(aliases);
    EXPECT_EQ(aliases, Aliases{"kept"});
}

}  // namespace
}  // namespace quarlen
