#include "dest/item_map_columns.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "session/source_options.h"

namespace quarlen {

namespace {

std::vector<TItemMapItem>& RequireItems(std::vector<TItemMapItem>* items, const char* who) {
    if (!items) throw std::logic_error(std::string(who) + ": no item list");
    return *items;
}

std::string WithoutDoubleQuotes(std::string text) {
    std::erase(text, '"');
    return text;
}

}  // namespace

// TItemMapSourceColumnOptions

std::vector<TItemMapItem>& TItemMapSourceColumnOptions::Items() const {
    return RequireItems(items_, "TItemMapSourceColumnOptions");
}

void TItemMapSourceColumnOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteBool(section, "IncludeAllSourceItems", IncludeAllSourceItems);
}

void TItemMapSourceColumnOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    IncludeAllSourceItems = ini.ReadBool(section, "IncludeAllSourceItems", true);
}

bool TItemMapSourceColumnOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TItemMapSourceColumnOptions*>(&other);
    return o && IncludeAllSourceItems == o->IncludeAllSourceItems;
}

void TItemMapSourceColumnOptions::SetSourceItems(const std::vector<std::string>& names) {
    std::vector<TItemMapItem>& items = Items();
    items.clear();
    for (const std::string& name : names) items.push_back({true, name, ""});
}

std::vector<std::string> TItemMapSourceColumnOptions::GetSourceNames() const {
    std::vector<std::string> names;
    for (const TItemMapItem& item : Items()) names.push_back(item.Source);
    return names;
}

void TTableItemMapSourceColumnOptions::LoadFromIni(const TIniFile& ini,
                                                   const std::string& section) {
    std::vector<std::string> tables;
    for (const char* key : {"SelectedItems", "SelectedTables", "Tables"}) {
        tables = ini.ReadCommaList(section, key);
        if (!tables.empty()) break;
    }
    SetSourceItems(tables);
}

// TItemMapDestColumnOptions

std::vector<TItemMapItem>& TItemMapDestColumnOptions::Items() const {
    return RequireItems(items_, "TItemMapDestColumnOptions");
}

std::string TItemMapDestColumnOptions::GetItemDestName(int index) const {
    return Items().at(static_cast<std::size_t>(index)).Dest;
}

// TMongoCollectionItemMapDestColumnOptions

void TMongoCollectionItemMapDestColumnOptions::SaveToIni(TIniFile& ini,
                                                         const std::string& section) {
    ini.WriteString(section, "CollectionMaps", FormatCollectionMap(Items()));
    std::vector<std::string> lines;
    for (const auto& line : FieldsMaps) lines.push_back(line.Name + "=" + line.Value);
    ini.WriteCommaList(section, "FieldsMaps", lines);
}

void TMongoCollectionItemMapDestColumnOptions::LoadFromIni(const TIniFile& ini,
                                                           const std::string& section) {
    Items() = ParseCollectionMap(ini.ReadString(section, "CollectionMaps", ""));
    FieldsMaps.Clear();
    std::string text = WithoutDoubleQuotes(ini.ReadString(section, "FieldsMaps", ""));
    if (text.empty()) return;
    for (const std::string& line : SplitText(text, ',')) {
        std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            FieldsMaps.Add(line, "");
        else
            FieldsMaps.Add(line.substr(0, equals), line.substr(equals + 1));
    }
}

bool TMongoCollectionItemMapDestColumnOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TMongoCollectionItemMapDestColumnOptions*>(&other);
    if (!o || FieldsMaps.Count() != o->FieldsMaps.Count()) return false;
    for (std::size_t i = 0; i < FieldsMaps.Count(); ++i)
        if (FieldsMaps[i].Name != o->FieldsMaps[i].Name ||
            FieldsMaps[i].Value != o->FieldsMaps[i].Value)
            return false;
    return true;
}

TNItemDestSetOptions& TMongoCollectionItemMapDestColumnOptions::CollectionSet() const {
    auto* set = dynamic_cast<TNItemDestSetOptions*>(destSet_);
    if (!set)
        throw std::logic_error(
            "TMongoCollectionItemMapDestColumnOptions needs a set of collections");
    return *set;
}

// The name is compared as the collection will be named, so that "A/B" finds
// an existing "A_B".
std::string TMongoCollectionItemMapDestColumnOptions::PrepareDest(const std::string& destName) {
    TDestSetContainOptions& container = CollectionSet().Container();
    container.Refresh();
    NewCollection = container.IsNewItem(container.MakeItemName(destName));
    return destName;
}

bool TMongoCollectionItemMapDestColumnOptions::IsToBeCreated(const std::string& sourceName) const {
    return std::any_of(Items().begin(), Items().end(), [&](const TItemMapItem& item) {
        return item.Included && item.Source == sourceName && SameTextAscii(item.Dest, kToBeCreated);
    });
}

void TMongoCollectionItemMapDestColumnOptions::ApplyFieldsMap(const std::string& sourceName) {
    if (!sourceSet_ || !destSet_)
        throw std::logic_error(
            "TMongoCollectionItemMapDestColumnOptions: no source or destination set");
    TSourceOptions& source = sourceSet_->SourceOptions();
    TDestOptions& dest = destSet_->DestOptions();
    translator_.SetOptions(&source, &dest);
    // An item without a stored map whose collection is new (or "To Be
    // Created", also on a later run of a saved session, after its first run
    // created the collection) is written with every column under its own
    // name. A map the user made for it is kept and used.
    bool unmapped = Trim(FieldsMaps.Value(sourceName)).empty();
    if (unmapped && (NewCollection || IsToBeCreated(sourceName))) {
        source.SelectAllColumns();
        dest.FieldNames = source.OriginColumns;
        FieldsMaps.SetValue(sourceName, translator_.WriteMap());
    } else {
        translator_.ReadMap(FieldsMaps.Value(sourceName));
    }
}

}  // namespace quarlen
