// Where per-user files live on this platform, and who the running program is.
//
// - per-user configuration root: $XDG_CONFIG_HOME, else ~/.config
// - per-user data folder: <root>/Quarlen/ (config.ini, the user store,
//   known SSH hosts, template session dumps)
// - documents folder: $XDG_DOCUMENTS_DIR, else ~/Documents
//
// ~ is $HOME; without it (empty or unset) nothing falls back to a shared
// folder such as /tmp: the program refuses to start.
#pragma once

#include <filesystem>
#include <string>

namespace quarlen {

// Creates the folder and its parents when missing; fails with
// "Cannot create " + the quoted folder name.
void ForceFolder(const std::filesystem::path& folder);

// Fails (std::runtime_error, saying so) when HOME is empty or unset.
void RequireHomeFolder();

std::filesystem::path ConfigRootFolder();
// <config root>/<name>/, created when missing.
std::filesystem::path AppConfigFolder(const std::string& name);
// <config root>/Quarlen/, created when missing.
std::filesystem::path UserDataFolder();
// The user's documents folder (not created).
std::filesystem::path DocumentsFolder();
// <documents>/Quarlen/, created when missing.
std::filesystem::path DocumentsQuarlenFolder();

// Full path of the running program.
std::filesystem::path ProgramPath();
// The program's file name with the first ".exe" removed (case-sensitive).
std::string ApplicationNameOf(const std::string& programFileName);
std::string ApplicationName();

}  // namespace quarlen
