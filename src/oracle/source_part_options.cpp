#include "oracle/source_part_options.h"

#include "oracle/db_dictionary.h"
#include "oracle/db_logon_option.h"
#include "oracle/db_object_factory.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace {

constexpr const char* kSqlLineBreak = "{<br>}";

// The value of key, or of fallback when key is missing.
std::string ReadWithFallback(const TIniFile& ini, const std::string& section,
                             const std::string& key, const std::string& fallback) {
    if (ini.ValueExists(section, key)) return ini.ReadString(section, key, "");
    return ini.ReadString(section, fallback, "");
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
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
    if (ShowViews) {
        std::vector<std::string> views = dictionary.GetViews(SourceSchema);
        Items.insert(Items.end(), views.begin(), views.end());
    }
}

void TSourceSchemaOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "SourceSchema", SourceSchema);
    ini.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SourceSchema = ReadWithFallback(ini, section, "SourceSchema", "Schema");
    ShowViews = ini.ReadBool(section, "ShowViews", false);
    FillItems();
}

bool TSourceSchemaOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceSchemaOptions*>(&other);
    return o && SourceSchema == o->SourceSchema && ShowViews == o->ShowViews;
}

// TSourceTableOptions

void TSourceTableOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "SourceTable", SourceTable);
}

void TSourceTableOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SourceTable = ReadWithFallback(ini, section, "SourceTable", "Table");
}

bool TSourceTableOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceTableOptions*>(&other);
    return o && SourceTable == o->SourceTable;
}

// TSourceQueryOptions

std::string EncodeSqlLineBreaks(const std::string& sql) {
    std::string text;
    text.reserve(sql.size());
    for (size_t i = 0; i < sql.size(); ++i) {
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
    for (size_t found; (found = text.find(lineBreak, start)) != std::string::npos;
         start = found + lineBreak.size())
        sql += text.substr(start, found - start) + "\r\n";
    return sql + text.substr(start);
}

void TSourceQueryOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Sql", EncodeSqlLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    Sql = DecodeSqlLineBreaks(ini.ReadString(section, "Sql", ""));
}

// Line breaks are compared in their stored form: a text typed with "\n" and
// the same text loaded back with "\r\n" are the same query.
bool TSourceQueryOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceQueryOptions*>(&other);
    return o && EncodeSqlLineBreaks(Trim(Sql)) == EncodeSqlLineBreaks(Trim(o->Sql));
}

// TSourceItemsOptions

std::vector<std::string> ParseTableMaps(const std::string& value) {
    std::vector<std::string> tables;
    for (std::string entry : SplitBarList(value)) {
        if (entry.find(';') == std::string::npos) {
            for (char& c : entry)
                if (c == '#') c = ';';
        }
        std::vector<std::string> elements = Split(entry, ';');
        if (elements.size() >= 2 && TextToBool(elements[0])) tables.push_back(elements[1]);
    }
    return tables;
}

void TSourceItemsOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteCommaList(section, "SelectedItems", SelectedItems);
}

void TSourceItemsOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    for (const char* key : {"SelectedItems", "Tables", "Collections"}) {
        SelectedItems = ini.ReadCommaList(section, key);
        if (!SelectedItems.empty()) return;
    }
    SelectedItems = ParseTableMaps(ini.ReadString(section, "TableMaps", ""));
}

bool TSourceItemsOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TSourceItemsOptions*>(&other);
    return o && SelectedItems == o->SelectedItems;
}

}  // namespace quarlen
