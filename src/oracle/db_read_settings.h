// The fetch size of database readers, read once from "config.ini" in the
// per-user data folder: section "DBRead", key "ReadBuffer", and when that
// gives the default, section "Unload", key "ReadBuffer".
#pragma once

#include <filesystem>

namespace quarlen {

class TDBReadSettings {
public:
    static constexpr int kDefaultReadBuffer = 50;

    // The value as configured (not range-checked); config.ini is read on
    // first use when no Load came before.
    static int ReadBuffer();
    static void SetReadBuffer(int rows);
    // A missing file or key gives the default.
    static void Load(const std::filesystem::path& configFile);
};

}  // namespace quarlen
