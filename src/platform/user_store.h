// The per-user store that takes the place of the current user's registry:
// one INI file, <config root>/Quarlen/registry.ini, mode 0600 because it may
// hold enciphered passwords. A key path such as
// "Software\Corvane\OracleList\scott@db:1521:ORCL" is one section; each value
// is stored with its type ("s:" text, "i:" integer) so that a text is never
// read back as a number or the other way round.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarlen {

class TUserStore {
public:
    explicit TUserStore(std::filesystem::path file);

    // The store of the current user (the file above).
    static TUserStore Current();

    const std::filesystem::path& FileName() const { return file_; }

    bool KeyExists(const std::string& keyPath) const;
    // Names of the direct sub-keys of keyPath, in the order they were created.
    std::vector<std::string> SubKeyNames(const std::string& keyPath) const;
    std::vector<std::string> ValueNames(const std::string& keyPath) const;
    bool ValueExists(const std::string& keyPath, const std::string& name) const;

    // Nothing when the value is missing or holds the other type.
    std::optional<std::string> ReadString(const std::string& keyPath,
                                          const std::string& name) const;
    std::optional<long long> ReadInteger(const std::string& keyPath, const std::string& name) const;

    void WriteString(const std::string& keyPath, const std::string& name, const std::string& value);
    void WriteInteger(const std::string& keyPath, const std::string& name, long long value);
    void DeleteValue(const std::string& keyPath, const std::string& name);
    // Removes the key with all its sub-keys.
    void DeleteKey(const std::string& keyPath);

private:
    std::filesystem::path file_;
};

}  // namespace quarlen
