// INI files with the semantics of settings and session files: every call opens
// the file, reads or changes one key and closes it again, so keys and sections
// that the caller does not know about survive a write.
//
// - Section and key names are found without regard to (ASCII) case.
// - A value read back loses surrounding blanks and one pair of enclosing
//   double quotes, and is cut to kMaxIniValueLength characters.
// - Integers read as decimal or "0x" hexadecimal text; anything else gives
//   the default. Booleans are integers, non-zero meaning true.
// - A new file is UTF-8; a file that starts with the UTF-16LE byte-order
//   mark is read and written back in UTF-16LE. A file that is not valid UTF-8
//   is read as Windows-1252 (files written by older 8-bit tools).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarlen {

constexpr size_t kMaxIniValueLength = 307200;

class TIniFile {
public:
    explicit TIniFile(std::filesystem::path file);

    const std::filesystem::path& FileName() const { return file_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // Throws when the value holds a line break, which would split the line.
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, long long value);
    // "1" / "0".
    void WriteBool(const std::string& section, const std::string& key, bool value);
    // "-1" / "0".
    void WriteNumericBool(const std::string& section, const std::string& key, bool value);

    // ","-lists (JoinCommaText / SplitCommaText). The list is read from the
    // value before quote stripping: a list whose first and last items are
    // quoted ("MY TABLE" alone, or "A B","C D") would otherwise lose those quotes.
    std::vector<std::string> ReadCommaList(const std::string& section,
                                           const std::string& key) const;
    void WriteCommaList(const std::string& section, const std::string& key,
                        const std::vector<std::string>& items);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSectionKeys(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // Mode bits given to the file when this object creates it (default 0644).
    void SetCreateMode(std::filesystem::perms mode) { createMode_ = mode; }

private:
    std::optional<std::string> RawValue(const std::string& section, const std::string& key) const;

    std::filesystem::path file_;
    std::filesystem::perms createMode_;
};

// Value helpers shared by the option models.
std::string CleanIniValue(const std::string& raw);
std::optional<long long> ParseIniInteger(const std::string& text);
std::string NumericBoolText(bool value);  // "-1" / "0"

// "|"-lists: items joined by "|" with no escaping; reading trims the value and
// splits at every "|"; an empty value gives no items.
std::string JoinBarList(const std::vector<std::string>& items);
std::vector<std::string> SplitBarList(const std::string& text);

// ","-lists: an item holding a blank, a comma or a double quote is quoted with
// inner quotes doubled; reading splits at commas and blanks outside quotes.
std::string JoinCommaText(const std::vector<std::string>& items);
std::vector<std::string> SplitCommaText(const std::string& text);

}  // namespace quarlen
