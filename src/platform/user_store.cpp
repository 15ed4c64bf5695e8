/*
 * Maps registry-style keys and typed values onto the sections and entries of one INI file. Each
 * method opens its own TIniFile through OpenStore, reads or writes, and drops it; the object holds
 * only the path. WriteString and WriteInteger add the "s:" or "i:" tag that TaggedValue checks and
 * strips, and texts also get angle brackets. A sub-key is any section whose name starts with the
 * parent path and a backslash, and paths are matched without regard to ASCII case.
 */
#include "platform/user_store.h"

#include "platform/folders.h"
#include "platform/ini_file.h"
#include "platform/text_codec.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

const std::string kTextTag = "s:";
const std::string kIntegerTag = "i:";

TIniFile OpenStore(const fs::path& file) {
    TIniFile ini(file);
    // Owner read and write only; it is set on every handle because each call opens its own.
    ini.SetCreateMode(fs::perms::owner_read | fs::perms::owner_write);
    return ini;
}

// A raw value keeps its blanks and quotes: the INI reading rules would strip them.
std::optional<std::string> TaggedValue(const fs::path& file, const std::string& keyPath,
                                       const std::string& name, const std::string& tag) {
    TIniFile ini = OpenStore(file);
    if (!ini.ValueExists(keyPath, name)) return std::nullopt;
    std::string value = ini.ReadString(keyPath, name, "");
    // A value of the other type, e.g. "i:5" read as text, gives nothing rather than a converted
    // value.
    if (value.compare(0, tag.size(), tag) != 0) return std::nullopt;
    value = value.substr(tag.size());
    // Texts are stored quoted so that surrounding blanks survive the read.
    if (tag == kTextTag && value.size() >= 2 && value.front() == '<' && value.back() == '>')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

TUserStore::TUserStore(fs::path file) : file_(std::move(file)) {}

TUserStore TUserStore::Current() { return TUserStore(UserDataFolder() / "registry.ini"); }

bool TUserStore::KeyExists(const std::string& keyPath) const {
    // A key counts as existing when it has its own section, or when some sub-key section implies
    // it: a lone section "A\B\C" makes "A" and "A\B" exist.
    if (OpenStore(file_).SectionExists(keyPath)) return true;
    std::string prefix = LowerAscii(keyPath) + "\\";
    for (const auto& section : OpenStore(file_).ReadSections())
        if (LowerAscii(section).compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

std::vector<std::string> TUserStore::SubKeyNames(const std::string& keyPath) const {
    std::string prefix = LowerAscii(keyPath) + "\\";
    std::vector<std::string> names;
    for (const auto& section : OpenStore(file_).ReadSections()) {
        if (LowerAscii(section).compare(0, prefix.size(), prefix) != 0) continue;
        std::string child = section.substr(prefix.size());
        // Only the first path segment below the prefix is a child: "A\B\C" listed under "A" gives
        // "B".
        child = child.substr(0, child.find('\\'));
        bool known = false;
        // A name already listed in another case is kept once, in its first spelling.
        for (const auto& n : names) known = known || SameTextAscii(n, child);
        // An empty child comes from a section whose name ends right after the prefix backslash; it
        // is skipped.
        if (!child.empty() && !known) names.push_back(child);
    }
    return names;
}

std::vector<std::string> TUserStore::ValueNames(const std::string& keyPath) const {
    return OpenStore(file_).ReadSectionKeys(keyPath);
}

bool TUserStore::ValueExists(const std::string& keyPath, const std::string& name) const {
    return OpenStore(file_).ValueExists(keyPath, name);
}

std::optional<std::string> TUserStore::ReadString(const std::string& keyPath,
                                                  const std::string& name) const {
    return TaggedValue(file_, keyPath, name, kTextTag);
}

std::optional<long long> TUserStore::ReadInteger(const std::string& keyPath,
                                                 const std::string& name) const {
    auto text = TaggedValue(file_, keyPath, name, kIntegerTag);
    // A value of the wrong type gives nothing; otherwise the result of ParseIniInteger is returned
    // as it is.
    return text ? ParseIniInteger(*text) : std::nullopt;
}

void TUserStore::WriteString(const std::string& keyPath, const std::string& name,
                             const std::string& value) {
    // The store's folder is forced into existence before the INI file is written.
    ForceFolder(file_.parent_path());
    OpenStore(file_).WriteString(keyPath, name, kTextTag + "<" + value + ">");
}

void TUserStore::WriteInteger(const std::string& keyPath, const std::string& name,
                              long long value) {
    ForceFolder(file_.parent_path());
    // std::to_string gives plain decimal, with a leading minus for negatives.
    OpenStore(file_).WriteString(keyPath, name, kIntegerTag + std::to_string(value));
}

void TUserStore::DeleteValue(const std::string& keyPath, const std::string& name) {
    OpenStore(file_).DeleteKey(keyPath, name);
}

void TUserStore::DeleteKey(const std::string& keyPath) {
    TIniFile ini = OpenStore(file_);
    std::string lower = LowerAscii(keyPath);
    for (const auto& section : ini.ReadSections()) {
        std::string s = LowerAscii(section);
        // Matching on lower + "\\" keeps a sibling such as "AB" from being removed along with "A".
        if (s == lower || s.compare(0, lower.size() + 1, lower + "\\") == 0)
            ini.EraseSection(section);
    }
}

}  // namespace quarlen
