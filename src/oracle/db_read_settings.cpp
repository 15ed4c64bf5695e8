/*
 * Keeps one process-wide reader fetch size in a lazily built configuration value. Load, Get and
 * Set all act on the same static value, so a Load or Set made before the first ReadBuffer call
 * decides what that call returns.
 */
#include "oracle/db_read_settings.h"

#include "platform/config_value.h"

namespace quarlen {

namespace {

TConfigValue<int>& ReadBufferValue() {
    static TConfigValue<int> value(TDBReadSettings::kDefaultReadBuffer, [](const TIniFile& ini,
                                                                           int defaultValue) {
        int rows = ini.ReadInteger("DBRead", "ReadBuffer", defaultValue);
        // A DBRead value equal to the default, written or missing, falls through to Unload: DBRead
        // 50 with Unload 200 gives 200.
        return rows == defaultValue ? ini.ReadInteger("Unload", "ReadBuffer", defaultValue) : rows;
    });
    return value;
}

}  // namespace

int TDBReadSettings::ReadBuffer() { return ReadBufferValue().Get(); }

void TDBReadSettings::SetReadBuffer(int rows) { ReadBufferValue().Set(rows); }

void TDBReadSettings::Load(const std::filesystem::path& configFile) {
    ReadBufferValue().Load(configFile);
}

}  // namespace quarlen
