#include "oracle/db_read_settings.h"

#include <optional>
#include <system_error>

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace quarlen {

namespace {

std::optional<int>& ReadBufferValue() {
    static std::optional<int> value;
    return value;
}

}  // namespace

int TDBReadSettings::ReadBuffer() {
    if (!ReadBufferValue()) {
        try {
            Load(UserDataFolder() / "config.ini");
        } catch (const std::exception&) {
            // Without a per-user folder there is no config.ini: the default holds.
            ReadBufferValue() = kDefaultReadBuffer;
        }
    }
    return *ReadBufferValue();
}

void TDBReadSettings::SetReadBuffer(int rows) { ReadBufferValue() = rows; }

void TDBReadSettings::Load(const std::filesystem::path& configFile) {
    int rows = kDefaultReadBuffer;
    std::error_code error;
    if (std::filesystem::is_regular_file(configFile, error)) {
        TIniFile ini(configFile);
        rows = ini.ReadInteger("DBRead", "ReadBuffer", kDefaultReadBuffer);
        if (rows == kDefaultReadBuffer) rows = ini.ReadInteger("Unload", "ReadBuffer", kDefaultReadBuffer);
    }
    ReadBufferValue() = rows;
}

}  // namespace quarlen
