/*
 * Turns foreign keys into the related tables that can be embedded into a converted table's
 * documents. Each key touching the table becomes a choice: a Children choice when the table is the
 * parent, and a Parent choice when it is the child. A chosen relation becomes an embed spec with a
 * field name and a field map of the related table's columns. The catalog reads keys, tables and
 * columns from the database dictionary, and for a query keeps only the relations whose key columns
 * all appear in the result.
 */
#include "ui/wizard/maps/embed_choices.h"

#include <algorithm>

#include "base/date_text.h"
#include "dest/map_text.h"
#include "oracle/db_dictionary.h"

namespace quarlen {

namespace {

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string text;
    // The separator goes only between parts: {"A","B"} with ", " gives "A, B".
    for (const std::string& part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string QualifiedName(const std::string& owner, const std::string& table) {
    // An empty owner leaves the table name unqualified.
    return owner.empty() ? table : owner + "." + table;
}

// The result's spelling of a column, compared without regard to case; empty
// when the result lacks it.
std::string ResultColumn(const std::vector<std::string>& resultColumns, const std::string& column) {
    // For result columns {"DeptNo"} and column "DEPTNO", this returns "DeptNo".
    const std::string wanted = ToLowerAscii(column);
    for (const std::string& name : resultColumns)
        if (ToLowerAscii(name) == wanted) return name;
    return {};
}

}  // namespace

std::string TEmbedChoice::Caption() const {
    // For example, a Children choice of table EMP owned by HR, with keys {DEPTNO} and constraint
    // FK_DEPT, reads "Children: HR.EMP by DEPTNO (FK_DEPT)"; the parenthesis is left out when
    // there is no constraint name.
    const char* kind = Kind == TEmbedKind::Children ? "Children: " : "Parent: ";
    return kind + QualifiedName(Owner, Table) + " by " + Joined(Keys, ", ") +
           (Constraint.empty() ? "" : " (" + Constraint + ")");
}

std::vector<TEmbedChoice> EmbedChoicesOf(const std::vector<TDBForeignKey>& keys,
                                         const std::string& schema, const std::string& table) {
    auto isTable = [&](const std::string& owner, const std::string& name) {
        // An empty schema matches the table name under any owner.
        return name == table && (schema.empty() || owner == schema);
    };
    std::vector<TEmbedChoice> choices;
    for (const TDBForeignKey& key : keys) {
        // Keys always holds the columns on the converted table's side, and RelatedKeys those on
        // the related side. A key of a table to itself passes both tests and gives two choices.
        if (isTable(key.ParentOwner, key.ParentTable))
            choices.push_back({TEmbedKind::Children, key.Constraint, key.ChildOwner,
                               key.ChildTable, key.ParentColumns, key.ChildColumns});
        if (isTable(key.ChildOwner, key.ChildTable))
            choices.push_back({TEmbedKind::Parent, key.Constraint, key.ParentOwner,
                               key.ParentTable, key.ChildColumns, key.ParentColumns});
    }
    return choices;
}

TEmbedSpec NewEmbedSpec(const TEmbedChoice& choice,
                        const std::vector<std::string>& relatedColumns) {
    TEmbedSpec embed;
    embed.Kind = choice.Kind;
    embed.Owner = choice.Owner;
    embed.Table = choice.Table;
    embed.Constraint = choice.Constraint;
    embed.Keys = choice.Keys;
    embed.RelatedKeys = choice.RelatedKeys;
    // The embedded field is the lowercase table name, so EMP becomes "emp".
    embed.Field = ToLowerAscii(choice.Table);
    std::vector<TFieldMapEntry> entries;
    for (const std::string& column : relatedColumns)
        entries.push_back({!Contains(choice.RelatedKeys, column), column, column, "", false});
    embed.FieldsMap = FormatFieldMap(entries);
    return embed;
}

std::string EmbedCaption(const TEmbedSpec& embed) {
    const char* kind = embed.Kind == TEmbedKind::Children ? ": children of " : ": parent ";
    return embed.Field + kind + QualifiedName(embed.Owner, embed.Table) + " by " +
           Joined(embed.Keys, ", ");
}

// The constraint name is not compared, so two keys over the same columns count as one relation.
bool SameRelation(const TEmbedSpec& embed, const TEmbedChoice& choice) {
    return embed.Kind == choice.Kind && embed.Owner == choice.Owner &&
           embed.Table == choice.Table && embed.Keys == choice.Keys &&
           embed.RelatedKeys == choice.RelatedKeys;
}

std::vector<TEmbedChoice> TEmbedCatalog::Choices(const std::string& schema,
                                                 const std::string& table) {
    return EmbedChoicesOf(dictionary_.GetForeignKeys(schema, table), schema, table);
}

std::vector<TEmbedChoice> TEmbedCatalog::QueryChoices(
    const std::string& schema, const std::vector<std::string>& resultColumns) {
    // An empty schema means the dictionary's current schema, which is then also used to qualify
    // every choice.
    const std::string owner = schema.empty() ? dictionary_.GetCurrentSchema() : schema;
    std::vector<TEmbedChoice> choices;
    for (const std::string& table : dictionary_.GetTables(owner)) {
        for (TEmbedChoice choice : Choices(owner, table)) {
            bool named = true;
            for (std::string& key : choice.Keys) {
                // Keys are respelled as the query result spells them. One key missing from the
                // result drops the whole choice.
                key = ResultColumn(resultColumns, key);
                named = named && !key.empty();
            }
            // Duplicate choices found through different tables are kept only once.
            if (named && std::find(choices.begin(), choices.end(), choice) == choices.end())
                choices.push_back(std::move(choice));
        }
    }
    return choices;
}

std::vector<std::string> TEmbedCatalog::Columns(const std::string& owner,
                                                const std::string& table) {
    std::vector<std::string> columns;
    // Only the column names are kept, in the order the dictionary gives them.
    for (const auto& line : dictionary_.GetDBFieldTypes(owner, table)) columns.push_back(line.Name);
    return columns;
}

std::vector<TEmbedSpec> TEmbedCatalog::RelatedEmbeds(const std::string& schema,
                                                     const std::string& table) {
    std::vector<TEmbedSpec> embeds;
    for (const TEmbedChoice& choice : Choices(schema, table)) {
        TEmbedSpec embed = NewEmbedSpec(choice, Columns(choice.Owner, choice.Table));
        const std::string field = embed.Field;
        // A clashing field gets a numbered suffix: a second "emp" becomes "emp_2", and a third
        // becomes "emp_3".
        for (int n = 2; std::any_of(embeds.begin(), embeds.end(),
                                    [&](const TEmbedSpec& e) { return e.Field == embed.Field; });
             ++n)
            embed.Field = field + "_" + std::to_string(n);
        embeds.push_back(std::move(embed));
    }
    return embeds;
}

}  // namespace quarlen
