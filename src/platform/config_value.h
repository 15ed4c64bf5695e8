// One setting of the per-user "config.ini", read on first use (or by an
// explicit Load) and kept for the life of the process. A missing file, a
// missing key or a machine without a per-user folder give the default.
#pragma once

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/folders.h"
#include "platform/ini_file.h"

namespace quarlen {

template <typename T>
class TConfigValue {
public:
    // Reads the setting from the file, `defaultValue` when it is not there.
    using Reader = T (*)(const TIniFile& ini, T defaultValue);

    TConfigValue(T defaultValue, Reader read) : default_(defaultValue), read_(read) {}

    T Get() {
        if (!value_) {
            try {
                Load(UserDataFolder() / "config.ini");
            } catch (const std::exception&) {
                value_ = default_;
            }
        }
        return *value_;
    }

    void Set(T value) { value_ = value; }

    void Load(const std::filesystem::path& configFile) {
        std::error_code error;
        value_ = std::filesystem::is_regular_file(configFile, error)
                     ? read_(TIniFile(configFile), default_)
                     : default_;
    }

private:
    T default_;
    Reader read_;
    std::optional<T> value_;
};

}  // namespace quarlen
