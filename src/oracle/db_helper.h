// The SQL dialect helper of a database kind: name quoting, qualified names,
// the connection test query, the row limit of a sample and whether a query
// may be counted. Helpers hold no state; they are created by kind name
// (TDBObjectFactory::CreateDBHelper) and freed by whoever asked for them.
#pragma once

#include <string>
#include <vector>

#include "platform/object.h"

namespace quarlen {

class TDBConnection;

class TDBHelper : public TObject {
public:
    std::string ClassName() const override { return "TDBHelper"; }

    // The name unchanged.
    virtual std::string QuoteName(const std::string& name) const;
    // The catalogue's name as it stands (blanks, case and all), quoted so
    // that the database reads exactly it; the name unchanged here.
    virtual std::string QuoteExactName(const std::string& name) const;
    // The statement that proves a connection alive; empty for none.
    virtual std::string GetTestSql() const;
    // The statement limited to its first `count` rows; the text unchanged here.
    virtual std::string AddRowLimit(const std::string& sql, int count) const;
    // Whether a record count may be asked for the query; true here.
    virtual bool CanQueryRecCount(TDBConnection& connection, const std::string& sql) const;

    // QuoteName of the trimmed table, preceded by QuoteName of the trimmed
    // schema and "." when the schema is not empty.
    std::string GetQualifiedName(const std::string& schema, const std::string& table) const;
    // QuoteName of every name, joined by "," without blanks.
    std::string JoinQuotedNames(const std::vector<std::string>& names) const;
};

class TOracleDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TOracleDBHelper"; }

    // The name in double quotes, unless it already holds a double quote.
    std::string QuoteName(const std::string& name) const override;
    // The name in double quotes. Oracle allows neither a double quote nor a
    // NUL byte in a name, so a name holding one is refused
    // (std::invalid_argument) rather than passed on as SQL text.
    std::string QuoteExactName(const std::string& name) const override;
    // "select sysdate from dual".
    std::string GetTestSql() const override;
    // A plain "select ... from T" gets " where ROWNUM <= n" appended. A text
    // that has a WHERE, ORDER BY, GROUP BY, HAVING, CONNECT BY or a set
    // operator would not stay valid that way (or would limit the wrong
    // rows), nor would one with a line comment, so it becomes
    // "select * from (<sql>\n) where ROWNUM <= n".
    std::string AddRowLimit(const std::string& sql, int count) const override;
    // False for a PIVOT or UNPIVOT query (" pivot", " unpivot" in any case).
    bool CanQueryRecCount(TDBConnection& connection, const std::string& sql) const override;
};

}  // namespace quarlen
