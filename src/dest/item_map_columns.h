// The two sides of the many-to-many item map: which source tables are chosen
// (the source column) and, per table, the collection and the stored field
// map (the destination column). Both work on the item list of the map.
#pragma once

#include <string>
#include <vector>

#include "data/table_struct.h"
#include "dest/fields_map.h"
#include "dest/map_text.h"
#include "session/data_convert_model.h"
#include "session/option_fields.h"
#include "session/set_options.h"

namespace quarlen {

// Class names of the many-to-many map's columns, created by name from the
// class registry.
inline constexpr const char* kItemMapSourceColumnOptions = "TableItemMapSourceColumnOptions";
inline constexpr const char* kItemMapDestColumnOptions = "MongoCollectionItemMapDestColumnOptions";
inline constexpr const char* kItemMapSourceColumnController = "TableItemMapSourceColumnController";
inline constexpr const char* kItemMapDestColumnController =
    "MongoCollectionItemMapDestColumnController";
// "Fileds": a kept misspelling of the registered name, see docs/glossary.md.
inline constexpr const char* kItemMapFieldsConfigColumnController =
    "MongoCollectionItemMapFiledsConfigColumnController";

class TItemMapSourceColumnOptions : public TDataConvertModel {
public:
    bool IncludeAllSourceItems = true;

    void SetItems(std::vector<TItemMapItem>* items) { items_ = items; }

    std::string ClassName() const override { return "TItemMapSourceColumnOptions"; }
    // "IncludeAllSourceItems" (missing: true).
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;

    // One included item per name, without a destination.
    void SetSourceItems(const std::vector<std::string>& names);
    std::vector<std::string> GetSourceNames() const;

protected:
    std::vector<TItemMapItem>& Items() const;

private:
    std::vector<TItemMapItem>* items_ = nullptr;
};

// Tables: loading takes the chosen tables from "SelectedItems", else
// "SelectedTables", else "Tables" (","-lists), and reads no flag.
class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
public:
    std::string ClassName() const override { return "TTableItemMapSourceColumnOptions"; }
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
};

class TItemMapDestColumnOptions : public TDataConvertModel {
public:
    void SetItems(std::vector<TItemMapItem>* items) { items_ = items; }
    void SetSourceSet(TSourceSetOptions* sourceSet) { sourceSet_ = sourceSet; }
    void SetDestSet(TDestSetOptions* destSet) { destSet_ = destSet; }

    std::string ClassName() const override { return "TItemMapDestColumnOptions"; }
    void SaveToIni(TIniFile&, const std::string&) override {}
    void LoadFromIni(const TIniFile&, const std::string&) override {}
    bool SameAs(const TDataConvertModel&) const override { return true; }

    // Puts the item's columns and field names into the current source and destination options.
    virtual void ApplyFieldsMap(const std::string& sourceName) { (void)sourceName; }
    // Readies the destination of the item about to run; answers its name.
    virtual std::string PrepareDest(const std::string& destName) { return destName; }
    // The destination of item index of the item list.
    virtual std::string GetItemDestName(int index) const;
    virtual void AfterConvertItem(int index) { (void)index; }

protected:
    std::vector<TItemMapItem>& Items() const;

    std::vector<TItemMapItem>* items_ = nullptr;
    TSourceSetOptions* sourceSet_ = nullptr;
    TDestSetOptions* destSet_ = nullptr;
};

class TMongoCollectionItemMapDestColumnOptions : public TItemMapDestColumnOptions {
public:
    // Source table = the field-map text of that table.
    TNameValueList FieldsMaps;
    // Whether the collection of the item last prepared does not exist yet.
    bool NewCollection = false;

    std::string ClassName() const override { return "TMongoCollectionItemMapDestColumnOptions"; }
    // "CollectionMaps" (the collection-map text of the items) and "FieldsMaps"
    // (the lines as a ","-list: a line holding a blank, a comma or a double
    // quote is written in double quotes).
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    // "CollectionMaps" keeps the included entries only; "FieldsMaps" loses
    // every double quote and is split at every ",".
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    // The same field-map lines in the same order.
    bool SameAs(const TDataConvertModel& other) const override;

    // The stored map of the item is applied. Without one, a collection that
    // does not exist yet, or one that an item "To Be Created" made on an
    // earlier run, gets every column under its own name (and that map is stored).
    void ApplyFieldsMap(const std::string& sourceName) override;
    // Re-reads the existing collections and notes whether the item's is new.
    std::string PrepareDest(const std::string& destName) override;

private:
    static const TOptionFields<TMongoCollectionItemMapDestColumnOptions>& Fields();
    // "FieldsMaps" loses every double quote and is split at every ",".
    void LoadFieldsMaps(const std::string& value);
    TNItemDestSetOptions& CollectionSet() const;
    // Whether the session names the item's destination "To Be Created".
    bool IsToBeCreated(const std::string& sourceName) const;

    TFieldsMapStringTranslator translator_;
};

}  // namespace quarlen
