// The related tables an item can embed, found through the foreign keys of
// the source catalogue in both directions, and the embed each one starts
// with: every column of the related table under its own name except the key
// columns, which repeat what the embedding row already holds.
#pragma once

#include <string>
#include <vector>

#include "dbaccess/db_catalog.h"
#include "session/embed_options.h"

namespace quarlen {

class TDBDictionary;

// One foreign key seen from the embedding table: its children through the
// key (an array), or the row the key refers to (a sub-document).
struct TEmbedChoice {
    TEmbedKind Kind = TEmbedKind::Children;
    std::string Constraint;
    std::string Owner;
    std::string Table;
    // Keys[i] of the embedding row equals RelatedKeys[i] of the related row.
    std::vector<std::string> Keys;
    std::vector<std::string> RelatedKeys;

    // "Children: EMP by DEPTNO (FK_DEPTNO)", the menu text.
    std::string Caption() const;
    bool operator==(const TEmbedChoice&) const = default;
};

// Both directions of every key that touches schema.table: a key of another
// table that refers to it gives a Children choice, a key of its own a Parent
// choice; a key of the table to itself gives both. Catalogue order.
std::vector<TEmbedChoice> EmbedChoicesOf(const std::vector<TDBForeignKey>& keys,
                                         const std::string& schema, const std::string& table);

// The embed a choice starts with: the field named after the related table
// in lower case, the related table's columns included under their own
// names except its key columns.
TEmbedSpec NewEmbedSpec(const TEmbedChoice& choice,
                        const std::vector<std::string>& relatedColumns);

// What a list shows of an embed: "emp: children of SCOTT.EMP by DEPTNO".
std::string EmbedCaption(const TEmbedSpec& embed);

// The same choice as the embed was made from.
bool SameRelation(const TEmbedSpec& embed, const TEmbedChoice& choice);

// The source catalogue as the embed windows ask it.
class TEmbedCatalog {
public:
    explicit TEmbedCatalog(TDBDictionary& dictionary) : dictionary_(dictionary) {}

    std::vector<TEmbedChoice> Choices(const std::string& schema, const std::string& table);
    // The choices of a query's result: those of every table of the schema
    // whose key columns the result has (compared without regard to case),
    // the keys named as the result names them; each relation once. An empty
    // schema is the session's current schema.
    std::vector<TEmbedChoice> QueryChoices(const std::string& schema,
                                           const std::vector<std::string>& resultColumns);
    // The related table's columns in column order.
    std::vector<std::string> Columns(const std::string& owner, const std::string& table);
    // One embed per choice, each with a field name of its own ("emp",
    // "emp_2", ...): what "Embed related tables" proposes.
    std::vector<TEmbedSpec> RelatedEmbeds(const std::string& schema, const std::string& table);

private:
    TDBDictionary& dictionary_;
};

}  // namespace quarlen
