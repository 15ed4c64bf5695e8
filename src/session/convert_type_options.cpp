#include "session/convert_type_options.h"

#include <fstream>
#include <sstream>

#include "platform/text_codec.h"

namespace quarlen {

TConvertTypeOptions TConvertTypeOptions::FromKind(const std::string& convertType) {
    TConvertTypeOptions options;
    options.ConvertType = convertType;
    size_t to = convertType.find("To");
    if (to != std::string::npos) {
        options.SourceType = convertType.substr(0, to);
        options.DestType = convertType.substr(to + 2);
    }
    return options;
}

void TConvertTypeOptions::SaveToIni(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "ConvertType", ConvertType);
    ini.WriteString(section, "SourceType", SourceType);
    ini.WriteString(section, "DestType", DestType);
    ini.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::LoadFromIni(const TIniFile& ini, const std::string& section) {
    ConvertType = ini.ReadString(section, "ConvertType", "");
    SourceType = ini.ReadString(section, "SourceType", "");
    DestType = ini.ReadString(section, "DestType", "");
    SourceStoreType = ini.ReadString(section, "SourceStoreType", "");
}

bool TConvertTypeOptions::SameAs(const TDataConvertModel& other) const {
    auto* o = dynamic_cast<const TConvertTypeOptions*>(&other);
    return o && ConvertType == o->ConvertType && SourceType == o->SourceType &&
           DestType == o->DestType && SourceStoreType == o->SourceStoreType;
}

std::string TConvertTypeOptions::GetDescription() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType +
           ", DestType: " + DestType + ", SourceStoreType: " + SourceStoreType;
}

bool TConvertTypeOptions::IsSetType(const std::string& type) {
    return type.find("Set") != std::string::npos;
}

bool TConvertTypeOptions::Is1To1() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNTo1() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsNToN() const { return IsSetType(SourceType) && IsSetType(DestType); }

std::string TConvertTypeOptions::BaseType(const std::string& type) {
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
