#include "convert/export_settings.h"

#include <optional>

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace quarlen {

namespace {

std::optional<bool>& NotCreateEmpty() {
    static std::optional<bool> value;
    return value;
}

}  // namespace

bool TDBExportSettings::NotCreateEmptyExportFile() {
    if (!NotCreateEmpty()) {
        try {
            Load(UserDataFolder() / "config.ini");
        } catch (const std::exception&) {
            // Without a per-user folder there is no config.ini: the default holds.
            NotCreateEmpty() = false;
        }
    }
    return *NotCreateEmpty();
}

void TDBExportSettings::SetNotCreateEmptyExportFile(bool on) { NotCreateEmpty() = on; }

void TDBExportSettings::Load(const std::filesystem::path& configFile) {
    NotCreateEmpty() = TIniFile(configFile).ReadBool("DBExport", "NotCreateEmptyExportFile", false);
}

}  // namespace quarlen
