/*
 * Turns names and statements into the SQL of a database kind. The base helper leaves them as they
 * are; the Oracle helper quotes names in double quotes, appends a ROWNUM limit and refuses record
 * counts for pivot queries. GetQualifiedName and JoinQuotedNames call the virtual QuoteName, so
 * each kind's quoting applies to them too.
 */
#include "oracle/db_helper.h"

#include <stdexcept>

#include <string_view>

#include "platform/text_codec.h"

namespace quarlen {

namespace {

// Texts whose presence means that a condition cannot simply be appended to
// the statement (a clause that must come after it, or a line comment that
// would swallow it). A false match only costs an inline view.
constexpr std::string_view kClauseWords[] = {"where",   "order",  "group",     "having",
                                             "connect", "union",  "intersect", "minus",
                                             "fetch",   "offset", "--"};

// Example: "select a from t" matches no word, while "select a from t where x=1" matches "where".
bool NeedsInlineView(const std::string& lowerSql) {
    for (std::string_view word : kClauseWords)
        if (lowerSql.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

// TDBHelper

std::string TDBHelper::QuoteName(const std::string& name) const { return name; }

std::string TDBHelper::QuoteExactName(const std::string& name) const { return name; }

std::string TDBHelper::GetTestSql() const { return {}; }

std::string TDBHelper::AddRowLimit(const std::string& sql, int) const { return sql; }

bool TDBHelper::CanQueryRecCount(TDBConnection&, const std::string&) const { return true; }

std::string TDBHelper::GetQualifiedName(const std::string& schema, const std::string& table) const {
    std::string trimmedSchema = Trim(schema);
    // Both names are trimmed before quoting, so " EMP " becomes EMP before it is quoted.
    std::string name = QuoteName(Trim(table));
    return trimmedSchema.empty() ? name : QuoteName(trimmedSchema) + "." + name;
}

std::string TDBHelper::JoinQuotedNames(const std::vector<std::string>& names) const {
    std::string joined;
    for (const auto& name : names) {
        if (!joined.empty()) joined += ",";
        joined += QuoteName(name);
    }
    return joined;
}

// TOracleDBHelper

std::string TOracleDBHelper::QuoteName(const std::string& name) const {
    // A name that already contains a double quote counts as quoted and is returned unchanged; EMP
    // becomes "EMP".
    return name.find('"') != std::string::npos ? name : "\"" + name + "\"";
}

std::string TOracleDBHelper::QuoteExactName(const std::string& name) const {
    if (name.find('"') != std::string::npos || name.find('\0') != std::string::npos)
        throw std::invalid_argument("The name " + name +
                                    " holds a character Oracle names cannot hold (\" or NUL)");
    return "\"" + name + "\"";
}

std::string TOracleDBHelper::GetTestSql() const { return "select sysdate from dual"; }

std::string TOracleDBHelper::AddRowLimit(const std::string& sql, int count) const {
    std::string limit = " ROWNUM <= " + std::to_string(count);
    // Example: count 100 turns "select * from emp" into "select * from emp where ROWNUM <= 100";
    // in the inline view, the newline before ")" ends any trailing line comment, so the comment
    // cannot swallow the parenthesis.
    if (NeedsInlineView(LowerAscii(sql))) return "select * from (" + sql + "\n) where" + limit;
    return sql + " where" + limit;
}

bool TOracleDBHelper::CanQueryRecCount(TDBConnection&, const std::string& sql) const {
    std::string lower = LowerAscii(sql);
    // The leading blank means a name that only ends in pivot, such as mypivot, does not count.
    return lower.find(" pivot") == std::string::npos && lower.find(" unpivot") == std::string::npos;
}

}  // namespace quarlen
