// What a session converts: the session kind ("TableToMongoCollection") and
// the source and destination types it splits into. A type that contains
// "Set" stands for many items.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "session/data_convert_model.h"

namespace quarlen {

class TConvertTypeOptions : public TDataConvertModel {
public:
    std::string ConvertType, SourceType, DestType, SourceStoreType;

    TConvertTypeOptions() = default;
    // Source and destination types are the parts of the kind before and after the first "To".
    static TConvertTypeOptions FromKind(const std::string& convertType);

    std::string ClassName() const override { return "TConvertTypeOptions"; }
    void SaveToIni(TIniFile& ini, const std::string& section) override;
    void LoadFromIni(const TIniFile& ini, const std::string& section) override;
    bool SameAs(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

    bool Is1To1() const;
    bool IsNTo1() const;
    bool IsNToN() const;
    static bool IsSetType(const std::string& type);
    // The part before "Set": "TableSet" gives "Table".
    static std::string BaseType(const std::string& type);
    // "tables", "collections" or "files", for run summaries.
    static std::string ItemNoun(const std::string& sourceType);

    // The kind stored in a session file, found through its first section
    // marker; nothing when the file names no source and destination type.
    static std::optional<TConvertTypeOptions> LoadFromSessionFile(
        const std::filesystem::path& file);
};

}  // namespace quarlen
