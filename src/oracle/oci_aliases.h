// The net service aliases of the installed Oracle client: the entries of
// its tnsnames.ora file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quarlen {

// The ORACLE_HOME environment variable; empty when not set.
std::string GetOracleHome();
// The TNS_ADMIN environment variable; empty when not set.
std::string GetTnsAdmin();
// TNS_ADMIN/tnsnames.ora when that file exists, else
// ORACLE_HOME/network/admin/tnsnames.ora, else ORACLE_HOME/net80/admin/tnsnames.ora;
// empty when none exists.
std::filesystem::path FindTnsNamesFile();

// The aliases defined in the text of a tnsnames.ora file, in file order:
// lines whose trimmed text begins with "#" are dropped; at parenthesis depth
// 0 identifiers, numbers and "-" build the alias, "." + identifier extends
// it (except ".WORLD", in any case, which is dropped), and "=" ends it.
// A text that cannot be tokenised further gives the aliases found so far.
std::vector<std::string> ParseTnsAliases(std::string_view text);

// Replaces the list with the aliases of FindTnsNamesFile; leaves it
// unchanged when there is no such file, and keeps what was read when
// reading fails half-way.
void GetOCIAliases(std::vector<std::string>& aliases);

}  // namespace quarlen
