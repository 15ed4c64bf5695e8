/*
 * Splits a session kind into a source and a destination type. One static field table saves, loads,
 * compares and describes the four type names. Runs are classed by whether each type contains
 * "Set". The kind is recovered from a session file by probing its text for known section markers.
 */
#include "session/convert_type_options.h"

#include <fstream>
#include <sstream>

#include "platform/text_codec.h"
#include "session/option_fields.h"

namespace quarlen {

TConvertTypeOptions TConvertTypeOptions::FromKind(const std::string& convertType) {
    TConvertTypeOptions options;
    options.ConvertType = convertType;
    // Only the first "To" splits: "TableToMongoCollection" gives "Table" and "MongoCollection". A
    // kind without "To" leaves both types empty.
    size_t to = convertType.find("To");
    if (to != std::string::npos) {
        options.SourceType = convertType.substr(0, to);
        options.DestType = convertType.substr(to + 2);
    }
    return options;
}

namespace {

const TOptionFields<TConvertTypeOptions>& ConvertTypeFields() {
    using T = TConvertTypeOptions;
    // Built once, on first call; Save, Load, Same and Describe all walk this same list.
    static const TOptionFields<T> fields{
        TextField("ConvertType", &T::ConvertType),
        TextField("SourceType", &T::SourceType),
        TextField("DestType", &T::DestType),
        TextField("SourceStoreType", &T::SourceStoreType),
    };
    return fields;
}

}  // namespace

void TConvertTypeOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ConvertTypeFields().Save(*this, ini, section);
}

void TConvertTypeOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    ConvertTypeFields().Load(*this, ini, section);
}

bool TConvertTypeOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TConvertTypeOptions*>(&other);
    return o && ConvertTypeFields().Same(*this, *o);
}

std::string TConvertTypeOptions::GetDescription() const {
    return ConvertTypeFields().Describe(*this);
}

bool TConvertTypeOptions::IsSetType(const std::string& type) {
    // Case-sensitive, and it matches anywhere in the name.
    return type.find("Set") != std::string::npos;
}

// A single source into a set destination matches none of these three tests.
bool TConvertTypeOptions::Is1To1() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNTo1() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

std::string TConvertTypeOptions::BaseType(const std::string& type) {
    // Without "Set", find gives npos and substr keeps the whole name, so "Table" gives "Table".
    return type.substr(0, type.find("Set"));
}

std::string TConvertTypeOptions::ItemNoun(const std::string& sourceType) {
    if (sourceType == "TableSet") return "tables";
    if (sourceType == "MongoCollectionSet") return "collections";
    return "files";
}

std::optional<TConvertTypeOptions> TConvertTypeOptions::LoadFromSessionFile(
    const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // An unreadable file yields nothing, and so does a file that holds none of the markers.
    if (!in) return std::nullopt;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    // A UTF-16LE file has its markers as two-byte characters.
    std::string text = LowerAscii(FileTextToUtf8(bytes));

    static const std::pair<const char*, const char*> kMarkers[] = {{"[load]", "Load"},
                                                                   {"[unload]", "Unload"},
                                                                   {"[import]", "Import"},
                                                                   {"[export]", "Export"},
                                                                   {"[convert]", "Convert"}};
    // Markers are tried in this list's order, not in file order, and text anywhere in the file
    // counts. Once a marker is found, the others are not tried, even if its section lacks a type.
    for (const auto& [marker, section] : kMarkers) {
        if (text.find(marker) == std::string::npos) continue;
        TConvertTypeOptions options;
        options.LoadFromIni(TIniFile(file), section);
        if (options.SourceType.empty() || options.DestType.empty()) return std::nullopt;
        return options;
    }
    return std::nullopt;
}

}  // namespace quarlen
