/*
 * Finds the per-user folders the program uses from environment variables, refusing to work without
 * HOME, and creates the program's own folders when they are asked for.
 */
#include "platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace quarlen {

namespace fs = std::filesystem;

namespace {

fs::path EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    // An unset or empty variable gives an empty path, which callers treat as not set.
    return value && *value ? fs::path(value) : fs::path();
}

// Without a home the settings, remembered logons and rejected rows would
// have to go to a folder every user can write: refused instead.
fs::path HomeFolder() {
    RequireHomeFolder();
    return EnvFolder("HOME");
}

}  // namespace

void RequireHomeFolder() {
    if (EnvFolder("HOME").empty())
        throw std::runtime_error(
            "HOME is not set: the program keeps its settings and files in the user's home "
            "folder and does not start without one (set HOME, in a crontab for example)");
}

void ForceFolder(const fs::path& folder) {
    std::error_code ec;
    // Errors of create_directories are ignored; the is_directory check decides, so a folder that
    // already exists passes.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("Cannot create \"" + folder.string() + "\"");
}

fs::path ConfigRootFolder() {
    fs::path root = EnvFolder("XDG_CONFIG_HOME");
    return root.empty() ? HomeFolder() / ".config" : root;
}

fs::path AppConfigFolder(const std::string& name) {
    fs::path folder = ConfigRootFolder() / name;
    ForceFolder(folder);
    return folder;
}

fs::path UserDataFolder() { return AppConfigFolder("Quarlen"); }

fs::path DocumentsFolder() {
    fs::path docs = EnvFolder("XDG_DOCUMENTS_DIR");
    return docs.empty() ? HomeFolder() / "Documents" : docs;
}

fs::path DocumentsQuarlenFolder() {
    fs::path folder = DocumentsFolder() / "Quarlen";
    ForceFolder(folder);
    return folder;
}

fs::path ProgramPath() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Falls back to the bare name when /proc/self/exe cannot be read.
    return ec ? fs::path("quarlen") : exe;
}

std::string ApplicationNameOf(const std::string& programFileName) {
    std::string name = programFileName;
    size_t at = name.find(".exe");
    // Removes the first ".exe" wherever it occurs, so "quarlen.exe" gives "quarlen".
    if (at != std::string::npos) name.erase(at, 4);
    return name;
}

std::string ApplicationName() { return ApplicationNameOf(ProgramPath().filename().string()); }

}  // namespace quarlen
