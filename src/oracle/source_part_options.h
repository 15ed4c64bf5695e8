// The parts the database source options are made of: the schema with its
// table list, the table name, the query text and the chosen tables. Each
// saves its own keys in the session file.
#pragma once

#include <string>
#include <vector>

#include "session/data_convert_model.h"

namespace quarlen {

class TDBObjectFactory;

// The schema of a source and the tables (then, with ShowViews, the views) it
// offers. Creating one asks the database for the current schema and its tables.
class TSourceSchemaOptions : public TDataConvertModel {
public:
    explicit TSourceSchemaOptions(TDBObjectFactory& factory);

    std::string SourceSchema;
    bool ShowViews = false;
    std::vector<std::string> Items;

    std::string ClassName() const override { return "TSourceSchemaOptions"; }
    // "SourceSchema" (read with the fallback "Schema"), "ShowViews". Loading
    // fills Items again from the database.
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // Same schema text and same ShowViews.
    bool SameAs(const TDataConvertModel& other) const override;

    // The tables of SourceSchema, then its views when ShowViews.
    void FillItems();
    TDBObjectFactory& Factory() const { return factory_; }

private:
    TDBObjectFactory& factory_;
};

// The table of a table source, with copies of its owner's schema and ShowViews.
class TSourceTableOptions : public TDataConvertModel {
public:
    std::string SourceTable;
    std::string SchemaName;
    bool ShowViews = false;

    std::string ClassName() const override { return "TSourceTableOptions"; }
    // "SourceTable" (read with the fallback "Table").
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
};

// The text of a query source; it may hold line breaks.
class TSourceQueryOptions : public TDataConvertModel {
public:
    std::string Sql;

    std::string ClassName() const override { return "TSourceQueryOptions"; }
    // "Sql", every line break written as "{<br>}" (see EncodeSqlLineBreaks).
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // Trimmed texts equal, whatever form their line breaks take.
    bool SameAs(const TDataConvertModel& other) const override;
};

// The tables chosen from a schema, in choice order.
class TSourceItemsOptions : public TDataConvertModel {
public:
    std::vector<std::string> SelectedItems;

    std::string ClassName() const override { return "TSourceItemsOptions"; }
    // "SelectedItems", a ","-list. Reading falls back to "Tables", then
    // "Collections", then the older "TableMaps" (see ParseTableMaps).
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // The same names in the same order.
    bool SameAs(const TDataConvertModel& other) const override;
};

// A query text on one INI line: "\r\n", and a lone "\n" or "\r" (what editors
// on this platform write), each become "{<br>}", since a raw line break
// would split the key's line.
std::string EncodeSqlLineBreaks(const std::string& sql);
// "{<br>}" back to "\r\n".
std::string DecodeSqlLineBreaks(const std::string& text);

// The tables of an older "TableMaps" value: a "|"-list of entries whose
// elements are separated by ";" (by "#" in an entry without ";"): a boolean
// text, then the table name. Tables whose boolean is true, in order.
std::vector<std::string> ParseTableMaps(const std::string& value);

}  // namespace quarlen
