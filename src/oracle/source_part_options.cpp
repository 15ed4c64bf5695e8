/*
 * Reads, writes and compares the four parts of a database source's options, each through its own
 * static field table whose Save, Load and Same back SaveToIni, LoadFromIni and SameAs. The schema
 * part keeps a factory reference and refills its item list from the dictionary when created and
 * after each load, so Items follows SourceSchema and ShowViews. The query part keeps its text on
 * one INI line by encoding line breaks. The items part reads several older key layouts but writes
 * only "SelectedItems".
 */
#include "oracle/source_part_options.h"

#include "oracle/db_dictionary.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

namespace {

// The marker that each line break of a query text becomes in the stored "Sql" value;
// DecodeSqlLineBreaks turns it back into "\r\n".
constexpr const char* kSqlLineBreak = "{<br>}";

// Splits at every separator and keeps empty pieces: "a;;b;" gives "a", "", "b", "", and an empty
// text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

const TOptionFields<TSourceSchemaOptions>& SchemaFields() {
    using T = TSourceSchemaOptions;
    static const TOptionFields<T> fields{
        TextField("SourceSchema", &T::SourceSchema).AlsoReadFrom("Schema"),
        BoolField("ShowViews", &T::ShowViews),
    };
    return fields;
}

const TOptionFields<TSourceTableOptions>& TableFields() {
    using T = TSourceTableOptions;
    static const TOptionFields<T> fields{
        TextField("SourceTable", &T::SourceTable).AlsoReadFrom("Table"),
    };
    return fields;
}

// Line breaks are compared in their stored form: a text typed with "\n" and
// the same text loaded back with "\r\n" are the same query.
const TOptionFields<TSourceQueryOptions>& QueryFields() {
    using T = TSourceQueryOptions;
    static const TOptionFields<T> fields{
        {"Sql",
         [](T& options, const TIniKey& key) { options.Sql = DecodeSqlLineBreaks(key.Text()); },
         [](const T& options) -> std::optional<std::string> {
             return EncodeSqlLineBreaks(options.Sql);
         },
         [](const T& one, const T& other) {
             // Encoding maps "\r\n", "\n" and "\r" to the same marker, so "a\nb" and "a\r\nb" both
             // become "a{<br>}b" and compare equal.
             return EncodeSqlLineBreaks(Trim(one.Sql)) == EncodeSqlLineBreaks(Trim(other.Sql));
         }},
    };
    return fields;
}

// Older files name the chosen tables "Tables" or "Collections", or keep
// them in a "TableMaps" value.
const TOptionFields<TSourceItemsOptions>& ItemsFields() {
    using T = TSourceItemsOptions;
    static const TOptionFields<T> fields{
        {"SelectedItems",
         [](T& options, const TIniKey& key) {
             // The first of "SelectedItems" (key.Name), "Tables" and "Collections" that gives a
             // non-empty list wins. "TableMaps" is parsed only when all three are empty, and it
             // may give an empty list too.
             for (const std::string& name : {key.Name, std::string("Tables"),
                                             std::string("Collections")}) {
                 options.SelectedItems = key.Ini.ReadCommaList(key.Section, name);
                 if (!options.SelectedItems.empty()) return;
             }
             options.SelectedItems =
                 ParseTableMaps(key.Ini.ReadString(key.Section, "TableMaps", ""));
         },
         [](const T& options) -> std::optional<std::string> {
             // Only the current key is written; the older keys are read but never written back.
             return JoinCommaText(options.SelectedItems);
         },
         EqualMember(&T::SelectedItems)},
    };
    return fields;
}

}  // namespace

// TSourceSchemaOptions

TSourceSchemaOptions::TSourceSchemaOptions(TDBObjectFactory& factory) : factory_(factory) {
    TDBDictionary& dictionary = factory_.GetDictionary();
    SourceSchema =
        dictionary.CurrentSchema.empty() ? dictionary.GetCurrentSchema() : dictionary.CurrentSchema;
    FillItems();
}

void TSourceSchemaOptions::FillItems() {
    Items.clear();
    TDBDictionary& dictionary = factory_.GetDictionary();
    Items = dictionary.GetTables(SourceSchema);
    // Views are appended after the tables, so Items lists every table of SourceSchema before any
    // view.
    if (ShowViews) {
        std::vector<std::string> views = dictionary.GetViews(SourceSchema);
        Items.insert(Items.end(), views.begin(), views.end());
    }
}

void TSourceSchemaOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    SchemaFields().Save(*this, ini, section);
}

void TSourceSchemaOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SchemaFields().Load(*this, ini, section);
    // Items is filled again because the loaded SourceSchema or ShowViews may differ from the ones
    // it was filled for.
    FillItems();
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceSchemaOptions*>(&other);
    return o && SchemaFields().Same(*this, *o);
}

// TSourceTableOptions

void TSourceTableOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    TableFields().Save(*this, ini, section);
}

void TSourceTableOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    TableFields().Load(*this, ini, section);
}

bool TSourceTableOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceTableOptions*>(&other);
    return o && TableFields().Same(*this, *o);
}

// TSourceQueryOptions

std::string EncodeSqlLineBreaks(const std::string& sql) {
    std::string text;
    text.reserve(sql.size());
    for (size_t i = 0; i < sql.size(); ++i) {
        // Example: "a\r\nb\nc\rd" becomes "a{<br>}b{<br>}c{<br>}d". Only a "\r" directly followed
        // by "\n" counts as one break, so "\n\r" gives two markers.
        if (sql[i] == '\r' || sql[i] == '\n') {
            if (sql[i] == '\r' && i + 1 < sql.size() && sql[i + 1] == '\n') ++i;
            text += kSqlLineBreak;
        } else {
            text += sql[i];
        }
    }
    return text;
}

std::string DecodeSqlLineBreaks(const std::string& text) {
    std::string sql;
    const std::string lineBreak = kSqlLineBreak;
    size_t start = 0;
    // Each marker becomes "\r\n", so a stored "a{<br>}b" loads as "a\r\nb" whatever break the
    // saved text had. A text without markers comes back unchanged.
    for (size_t found; (found = text.find(lineBreak, start)) != std::string::npos;
         start = found + lineBreak.size())
        sql += text.substr(start, found - start) + "\r\n";
    return sql + text.substr(start);
}

void TSourceQueryOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    QueryFields().Save(*this, ini, section);
}

void TSourceQueryOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    QueryFields().Load(*this, ini, section);
}

bool TSourceQueryOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceQueryOptions*>(&other);
    return o && QueryFields().Same(*this, *o);
}

// TSourceItemsOptions

std::vector<std::string> ParseTableMaps(const std::string& value) {
    std::vector<std::string> tables;
    for (std::string entry : SplitBarList(value)) {
        // The "#" form is used only for entries without any ";": "x#EMP" is read as "x;EMP", while
        // in "x;A#B" the "#" stays in the name "A#B".
        if (entry.find(';') == std::string::npos) {
            for (char& c : entry)
                if (c == '#') c = ';';
        }
        std::vector<std::string> elements = Split(entry, ';');
        // Entries with fewer than two elements are skipped, and elements after the name are
        // ignored. An entry adds its second element only when TextToBool reads its first element
        // as true.
        if (elements.size() >= 2 && TextToBool(elements[0])) tables.push_back(elements[1]);
    }
    return tables;
}

void TSourceItemsOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ItemsFields().Save(*this, ini, section);
}

void TSourceItemsOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    ItemsFields().Load(*this, ini, section);
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceItemsOptions*>(&other);
    return o && ItemsFields().Same(*this, *o);
}

}  // namespace quarlen
