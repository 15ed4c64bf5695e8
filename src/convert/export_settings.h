// Settings of writing exports, read once from "config.ini" in the per-user
// data folder, section "DBExport".
#pragma once

#include <filesystem>

namespace quarlen {

class TDBExportSettings {
public:
    // "NotCreateEmptyExportFile" (default false): an item whose source has no
    // rows is skipped without touching the destination.
    static bool NotCreateEmptyExportFile();
    static void SetNotCreateEmptyExportFile(bool on);
    // Reads the values from an INI file; a missing file or key gives the defaults.
    static void Load(const std::filesystem::path& configFile);
};

}  // namespace quarlen
