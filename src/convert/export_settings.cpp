/*
 * Keeps the "NotCreateEmptyExportFile" flag in one function-local static config value. The value
 * reads section "DBExport", defaults to false, and is shared by Get, Set and Load.
 */
#include "convert/export_settings.h"

#include "platform/config_value.h"

namespace quarlen {

namespace {

TConfigValue<bool>& NotCreateEmpty() {
    static TConfigValue<bool> value(false, [](const TIniFile& ini, bool defaultValue) {
        return ini.ReadBool("DBExport", "NotCreateEmptyExportFile", defaultValue);
    });
    return value;
}

}  // namespace

bool TDBExportSettings::NotCreateEmptyExportFile() { return NotCreateEmpty().Get(); }

void TDBExportSettings::SetNotCreateEmptyExportFile(bool on) { NotCreateEmpty().Set(on); }

void TDBExportSettings::Load(const std::filesystem::path& configFile) {
    NotCreateEmpty().Load(configFile);
}

}  // namespace quarlen
