/*
 * Holds the item-map options: the source side lists the items to map, the destination side gives
 * each item's destination name, and the collection variant also keeps a field-map text per source
 * and applies it before an item is written. Both sides work on an item list held by pointer, which
 * must be set before Items is used. Settings are saved, loaded and compared through static field
 * tables whose entries pair a key with load, save and compare functions. ApplyFieldsMap reads the
 * NewCollection flag that PrepareDest sets, so PrepareDest runs for the item first.
 */
#include "dest/item_map_columns.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ini_file.h"
#include "platform/text_codec.h"
#include "session/option_fields.h"
#include "session/source_options.h"

namespace quarlen {

namespace {

// Throws logic_error naming the calling class when no item list is attached.
std::vector<TItemMapItem>& RequireItems(std::vector<TItemMapItem>* items, const char* who) {
    if (!items) throw std::logic_error(std::string(who) + ": no item list");
    return *items;
}

std::string WithoutDoubleQuotes(std::string text) {
    // Removes every double quote anywhere in the text, not only the outer ones: "a=x,b=y" in
    // quotes becomes a=x,b=y.
    std::erase(text, '"');
    return text;
}

const TOptionFields<TItemMapSourceColumnOptions>& SourceColumnFields() {
    // Built once on first use. Only IncludeAllSourceItems is saved, loaded and compared here; the
    // item list is not part of these fields.
    static const TOptionFields<TItemMapSourceColumnOptions> fields{
        BoolField("IncludeAllSourceItems", &TItemMapSourceColumnOptions::IncludeAllSourceItems,
                  true),
    };
    return fields;
}

// Order matters: the same lines in a different order count as different.
bool SameLines(const TNameValueList& one, const TNameValueList& other) {
    if (one.Count() != other.Count()) return false;
    for (std::size_t i = 0; i < one.Count(); ++i)
        if (one[i].Name != other[i].Name || one[i].Value != other[i].Value) return false;
    return true;
}

}  // namespace

// TItemMapSourceColumnOptions

std::vector<TItemMapItem>& TItemMapSourceColumnOptions::Items() const {
    return RequireItems(items_, "TItemMapSourceColumnOptions");
}

void TItemMapSourceColumnOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    SourceColumnFields().Save(*this, ini, section);
}

void TItemMapSourceColumnOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    SourceColumnFields().Load(*this, ini, section);
}

bool TItemMapSourceColumnOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TItemMapSourceColumnOptions*>(&other);
    return o && SourceColumnFields().Same(*this, *o);
}

void TItemMapSourceColumnOptions::SetSourceItems(const std::vector<std::string>& names) {
    std::vector<TItemMapItem>& items = Items();
    items.clear();
    // Each source starts included, with an empty destination name.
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
    // Keys are tried in order and the first non-empty list wins; if all are empty the item list is
    // cleared. Only the item list is loaded here, not IncludeAllSourceItems.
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
    // at throws std::out_of_range for an index outside the list, a negative one included, since it
    // becomes a huge size_t.
    return Items().at(static_cast<std::size_t>(index)).Dest;
}

// TMongoCollectionItemMapDestColumnOptions

// The collection map is not compared: it follows the chosen tables.
const TOptionFields<TMongoCollectionItemMapDestColumnOptions>&
TMongoCollectionItemMapDestColumnOptions::Fields() {
    using T = TMongoCollectionItemMapDestColumnOptions;
    // Loading CollectionMaps replaces the shared item list wholesale.
    static const TOptionFields<T> fields{
        {"CollectionMaps",
         [](T& options, const TIniKey& key) { options.Items() = ParseCollectionMap(key.Text()); },
         [](const T& options) -> std::optional<std::string> {
             return FormatCollectionMap(options.Items());
         },
         nullptr},
        {"FieldsMaps", [](T& options, const TIniKey& key) { options.LoadFieldsMaps(key.Text()); },
         [](const T& options) -> std::optional<std::string> {
             // Saved as comma-joined name=value lines, the form LoadFieldsMaps reads back.
             std::vector<std::string> lines;
             for (const auto& line : options.FieldsMaps)
                 lines.push_back(line.Name + "=" + line.Value);
             return JoinCommaText(lines);
         },
         [](const T& one, const T& other) { return SameLines(one.FieldsMaps, other.FieldsMaps); }},
    };
    return fields;
}

void TMongoCollectionItemMapDestColumnOptions::SaveToIni(TIniFile& ini,
                                                         const std::string& section) {
    Fields().Save(*this, ini, section);
}

void TMongoCollectionItemMapDestColumnOptions::LoadFromIni(const TIniFile& ini,
                                                           const std::string& section) {
    Fields().Load(*this, ini, section);
}

void TMongoCollectionItemMapDestColumnOptions::LoadFieldsMaps(const std::string& value) {
    FieldsMaps.Clear();
    std::string text = WithoutDoubleQuotes(value);
    if (text.empty()) return;
    // Each piece splits at its first '=', so "src=a=b" gives name src and value a=b; a piece
    // without '=' gets an empty value.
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
    return o && Fields().Same(*this, *o);
}

TNItemDestSetOptions& TMongoCollectionItemMapDestColumnOptions::CollectionSet() const {
    // Any destination set that is not a set of collections throws.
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
    // The container is refreshed before each check, so NewCollection reflects its current items;
    // the name itself is returned unchanged.
    container.Refresh();
    NewCollection = container.IsNewItem(container.MakeItemName(destName));
    return destName;
}

bool TMongoCollectionItemMapDestColumnOptions::IsToBeCreated(const std::string& sourceName) const {
    return std::any_of(Items().begin(), Items().end(), [&](const TItemMapItem& item) {
        // Only included items count, and kToBeCreated is matched ignoring ASCII case.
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
        // Every column is selected and named after itself, and the resulting map is stored, so
        // later calls for this source take the ReadMap branch.
        source.SelectAllColumns();
        dest.FieldNames = source.OriginColumns;
        FieldsMaps.SetValue(sourceName, translator_.WriteMap());
    } else {
        translator_.ReadMap(FieldsMaps.Value(sourceName));
    }
}

}  // namespace quarlen
