// Oracle SQL as the test OCI library receives it, turned into SQLite SQL:
// statement kinds, the few Oracle-only constructs, ALTER SESSION settings
// and the statements of a simple PL/SQL block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "oci_defs.h"

namespace quarlen::fakeoci {

enum class StatementKind {
    Select,
    Insert,
    Update,
    Delete,
    Create,
    Drop,
    Alter,
    AlterSession,
    Begin,
    Declare,
    Other
};

StatementKind ClassifyStatement(std::string_view sql);
ub2 StatementTypeCode(StatementKind kind);

// Rewrites one Oracle statement for SQLite: unquoted identifiers upper-cased
// (Oracle's name rule), q'[...]' and N'...' literals, DATE '...' and
// TIMESTAMP '...' literals, SYSDATE and SYSTIMESTAMP, MINUS, "WHERE/AND
// ROWNUM <= n" limits, and CREATE of an unqualified object placed in the
// current schema. A ";" outside literals and comments is ORA-00911.
std::string TranslateStatement(std::string_view sql, const std::string& currentSchema);

struct SessionSetting {
    std::string name;   // upper case
    std::string value;  // the literal's text, quotes removed
};
// "ALTER SESSION SET a = 'x' b = 'y'"; ORA-00922 when malformed.
std::vector<SessionSetting> ParseAlterSession(std::string_view sql);

// The statements between BEGIN and END of a block without declarations;
// "NULL" statements are dropped.
std::vector<std::string> SplitPlsqlBlock(std::string_view sql);

}  // namespace quarlen::fakeoci
