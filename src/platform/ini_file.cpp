/*
 * Every TIniFile call works on a fresh copy of the whole file. LoadIni reads the bytes, notes the
 * byte-order mark and the line ending, and splits the text into lines. FindSection, SectionEnd and
 * FindKey scan those lines for names, ignoring ASCII case. Writers edit the line list and pass it
 * to SaveIni, which encodes it the way it was read and replaces the file through a temporary file
 * and a rename. Only the path and the create mode persist between calls, so each read sees the
 * file as it is on disk.
 */
#include "platform/ini_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/text_codec.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

// Chosen from the file's first bytes by LoadIni and reproduced by SaveIni, so a rewrite keeps the
// file's encoding.
enum class FileEncoding { Utf8, Utf8Bom, Utf16Le };

// Compared against the start of the file on load and put back in front of the content on save.
const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kUtf16LeBom = "\xFF\xFE";

// The whole file as lines, with what is needed to write it back unchanged.
struct IniText {
    std::vector<std::string> lines;
    FileEncoding encoding = FileEncoding::Utf8;
    // Used for a new file and for a file without line breaks; LoadIni replaces it only when the
    // file has "\n" breaks and no "\r\n".
    std::string eol = "\r\n";
    // False when the file was missing at load; SaveIni then gives the new file createMode_ instead
    // of copying the current permissions.
    bool exists = false;
};

struct KeyLine {
    std::string key;
    std::string value;
};

// name may be null. "[a]b@db]" ends with "]", so the name is "a]b@db"; "[x] ; note" does not, so
// the first "]" closes it and the name is "x"; "[x" is not a header.
bool IsSectionLine(const std::string& line, std::string* name) {
    std::string t = Trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    // A name may hold "]" (a remembered connection "a]b@db"): a line that
    // ends with "]" closes at its end.
    size_t close = t.back() == ']' ? t.size() - 1 : t.find(']');
    if (close == std::string::npos) return false;
    if (name) *name = Trim(t.substr(1, close - 1));
    return true;
}

// The key is trimmed, but the value is everything after the first "=", blanks included, so each
// caller chooses how to clean it. A line whose first non-blank is ";" is a comment, and a line
// without "=" is ignored.
bool IsKeyLine(const std::string& line, KeyLine* out) {
    std::string t = Trim(line);
    if (t.empty() || t.front() == ';') return false;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    if (out) {
        out->key = Trim(line.substr(0, eq));
        out->value = line.substr(eq + 1);
    }
    return true;
}

// A missing file gives an empty text with exists false. An existing file that cannot be opened
// throws only when mustRead is set: readers then fall back to their defaults, while writers stop
// rather than save a text that lacks the file's lines.
IniText LoadIni(const fs::path& file, bool mustRead) {
    IniText text;
    std::error_code ec;
    if (!fs::exists(file, ec)) return text;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (mustRead)
            throw std::runtime_error("Cannot read file \"" + file.string() +
                                     "\": " + std::strerror(errno));
        return text;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string bytes = buffer.str();
    text.exists = true;

    if (bytes.compare(0, 2, kUtf16LeBom) == 0)
        text.encoding = FileEncoding::Utf16Le;
    else if (bytes.compare(0, 3, kUtf8Bom) == 0)
        text.encoding = FileEncoding::Utf8Bom;
    std::string content = FileTextToUtf8(bytes);
    // "a\nb\n" switches to "\n"; "a\r\nb\n" keeps "\r\n", so a file with mixed breaks is written
    // back with "\r\n" throughout.
    if (content.find("\r\n") == std::string::npos && content.find('\n') != std::string::npos)
        text.eol = "\n";

    // A final line break adds no empty line: "a\nb\n" gives two lines, and "a\n\n" gives "a" and
    // "". Each line loses one trailing "\r".
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text.lines.push_back(std::move(line));
        start = end + 1;
    }
    return text;
}

// Creates path, which must not exist yet, with the given mode (so its content
// is never readable by others when the mode says so) and writes bytes into it.
// False with errno set on failure.
bool WriteNewFile(const fs::path& path, const std::string& bytes, fs::perms mode) {
    // Created owner-only and exclusive, so the call fails when anything already exists at the
    // path. fchmod then sets the final mode, which the umask does not narrow.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close may overwrite errno, so the write's error is kept. When only close fails, the caller
    // sees close's own errno.
    int error = errno;
    if (::close(fd) != 0 && ok) return false;
    errno = error;
    return ok;
}

void SaveIni(const fs::path& file, const IniText& text, fs::perms createMode) {
    std::string content;
    // Every line, the last included, gets the line ending, so a file that ended without one gains
    // it.
    for (const auto& line : text.lines) content += line + text.eol;
    std::string bytes;
    switch (text.encoding) {
        case FileEncoding::Utf16Le:
            bytes = kUtf16LeBom + Utf8ToUtf16Le(content);
            break;
        case FileEncoding::Utf8Bom:
            bytes = kUtf8Bom + content;
            break;
        case FileEncoding::Utf8:
            bytes = content;
            break;
    }

    // Write beside the file and rename, so a failed write never leaves a
    // half-written settings file behind. The temporary name is unique to this
    // write, because two processes may update the same store at once.
    std::error_code ec;
    // An existing file keeps its current permissions across the rename; a new one gets createMode.
    fs::perms mode = text.exists ? fs::status(file, ec).permissions() : createMode;
    static std::atomic<unsigned> counter{0};
    fs::path temp = file;
    // The pid keeps the names of different processes apart; the counter keeps apart threads and
    // repeated writes in one process, as in "config.ini.tmp4211-0".
    temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (!WriteNewFile(temp, bytes, mode)) {
        // errno is read before remove can change it; the temporary file may exist if the failure
        // came after it was created.
        std::string reason = std::strerror(errno);
        fs::remove(temp, ec);
        throw std::runtime_error("Cannot write file \"" + file.string() + "\": " + reason);
    }
    // Within one folder the rename replaces the old file in one step, so readers see either the
    // old content or the new.
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw std::runtime_error("Cannot write file \"" + file.string() + "\": " + ec.message());
    }
}

// Index of the section's header line, or -1.
long FindSection(const IniText& text, const std::string& section) {
    // The first header that matches without ASCII case wins; a later section with the same name is
    // never found.
    std::string name;
    for (size_t i = 0; i < text.lines.size(); ++i)
        if (IsSectionLine(text.lines[i], &name) && SameTextAscii(name, section))
            return static_cast<long>(i);
    return -1;
}

// One past the section's last line (the next header or the end of the file).
size_t SectionEnd(const IniText& text, long header) {
    // header must be a valid index. Blank and comment lines just before the next header count as
    // part of this section.
    size_t i = static_cast<size_t>(header) + 1;
    while (i < text.lines.size() && !IsSectionLine(text.lines[i], nullptr)) ++i;
    return i;
}

long FindKey(const IniText& text, long header, const std::string& key) {
    // Lets callers pass FindSection's -1 straight in.
    if (header < 0) return -1;
    KeyLine kl;
    // Only the first matching key line counts.
    for (size_t i = header + 1, end = SectionEnd(text, header); i < end; ++i)
        if (IsKeyLine(text.lines[i], &kl) && SameTextAscii(kl.key, key))
            return static_cast<long>(i);
    return -1;
}

}  // namespace

// Files this object creates default to owner read-write plus read for group and others (0644).
TIniFile::TIniFile(fs::path file)
    : file_(std::move(file)),
      createMode_(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read) {}

std::optional<std::string> TIniFile::RawValue(const std::string& section,
                                              const std::string& key) const {
    // Reads the whole file again on every call; an unreadable file reads as empty.
    IniText text = LoadIni(file_, false);
    long line = FindKey(text, FindSection(text, section), key);
    if (line < 0) return std::nullopt;
    KeyLine kl;
    // Parsed again only to extract the value; FindKey already proved it is a key line.
    IsKeyLine(text.lines[line], &kl);
    return kl.value;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
    auto raw = RawValue(section, key);
    return raw ? CleanIniValue(*raw) : defaultValue;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key,
                          int defaultValue) const {
    auto raw = RawValue(section, key);
    if (!raw) return defaultValue;
    // ParseIniInteger accepts the full 64-bit range, so a value outside int, such as "3000000000",
    // gives the default instead of a wrapped number.
    auto value = ParseIniInteger(CleanIniValue(*raw));
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return defaultValue;
    return static_cast<int>(*value);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key,
                        bool defaultValue) const {
    // Any non-zero integer is true, so "1" and "-1" both read true; text such as "true" is not an
    // integer and yields the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
    // "a\nb" would become the key line "k=a" plus a stray line "b", so such values are refused
    // before the file is touched.
    if (value.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("The value of key \"" + key +
                                 "\" holds a line break and cannot be written to \"" +
                                 file_.string() + "\"");
    IniText text = LoadIni(file_, true);
    long header = FindSection(text, section);
    if (header < 0) {
        // A new section goes at the end of the file, with no blank line before it.
        text.lines.push_back("[" + section + "]");
        text.lines.push_back(key + "=" + value);
    } else if (long line = FindKey(text, header, key); line >= 0) {
        KeyLine kl;
        IsKeyLine(text.lines[line], &kl);
        // The key keeps its stored spelling and case, but blanks around the key and "=" are
        // dropped, so "Name = x" becomes "Name=new".
        text.lines[line] = kl.key + "=" + value;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        size_t at = SectionEnd(text, header);
        while (at > static_cast<size_t>(header) + 1 && Trim(text.lines[at - 1]).empty()) --at;
        // Lines "[A]", "k=1", "", "[B]" give SectionEnd 3; the blank line moves at back to 2, and
        // the new key lands after "k=1".
        text.lines.insert(text.lines.begin() + at, key + "=" + value);
    }
    SaveIni(file_, text, createMode_);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

void TIniFile::WriteNumericBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, NumericBoolText(value));
}

std::vector<std::string> TIniFile::ReadCommaList(const std::string& section,
                                                 const std::string& key) const {
    auto raw = RawValue(section, key);
    // The trim and the length cut happen here instead of in CleanIniValue, which would strip
    // quotes that belong to items.
    return raw ? SplitCommaText(Utf8Left(Trim(*raw), kMaxIniValueLength))
               : std::vector<std::string>{};
}

void TIniFile::WriteCommaList(const std::string& section, const std::string& key,
                              const std::vector<std::string>& items) {
    WriteString(section, key, JoinCommaText(items));
}

bool TIniFile::SectionExists(const std::string& section) const {
    return FindSection(LoadIni(file_, false), section) >= 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    return RawValue(section, key).has_value();
}

// Every header in file order, so a name that repeats in the file appears more than once.
std::vector<std::string> TIniFile::ReadSections() const {
    IniText text = LoadIni(file_, false);
    std::vector<std::string> names;
    std::string name;
    for (const auto& line : text.lines)
        if (IsSectionLine(line, &name)) names.push_back(name);
    return names;
}

// Keys of the first section with this name only, duplicates included, in file order.
std::vector<std::string> TIniFile::ReadSectionKeys(const std::string& section) const {
    IniText text = LoadIni(file_, false);
    std::vector<std::string> keys;
    long header = FindSection(text, section);
    if (header < 0) return keys;
    KeyLine kl;
    for (size_t i = header + 1, end = SectionEnd(text, header); i < end; ++i)
        if (IsKeyLine(text.lines[i], &kl)) keys.push_back(kl.key);
    return keys;
}

void TIniFile::EraseSection(const std::string& section) {
    IniText text = LoadIni(file_, true);
    long header = FindSection(text, section);
    if (header < 0) return;
    // Removes the header and every line up to the next header, including the blank and comment
    // lines that end the section. A missing section leaves the file unwritten.
    text.lines.erase(text.lines.begin() + header, text.lines.begin() + SectionEnd(text, header));
    SaveIni(file_, text, createMode_);
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    IniText text = LoadIni(file_, true);
    long line = FindKey(text, FindSection(text, section), key);
    if (line < 0) return;
    // Only the first matching line goes; a duplicate key further down then becomes the one that is
    // read.
    text.lines.erase(text.lines.begin() + line);
    SaveIni(file_, text, createMode_);
}

std::string CleanIniValue(const std::string& raw) {
    std::string value = Trim(raw);
    // Strips one pair of quotes, and only when both ends hold one: a lone quote is kept.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return Utf8Left(value, kMaxIniValueLength);
}

// Accepts an optional sign, an optional "0x"/"0X", then at least one digit and nothing else.
// "-0x10" gives -16, while "-", "0x", "1 2" and "12abc" give nothing.
std::optional<long long> ParseIniInteger(const std::string& text) {
    std::string t = Trim(text);
    if (t.empty()) return std::nullopt;
    bool negative = false;
    size_t pos = 0;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        pos = 1;
    }
    int base = 10;
    if (t.size() > pos + 1 && t[pos] == '0' && (t[pos + 1] == 'x' || t[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    if (pos >= t.size()) return std::nullopt;
    // The whole range of a 64-bit integer, so that every value written reads back.
    const unsigned long long limit = negative ? 1ULL << 63 : (1ULL << 63) - 1;
    unsigned long long value = 0;
    for (; pos < t.size(); ++pos) {
        char c = t[pos];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        // Checked before multiplying: a wrapped value would read as a small number.
        if (value > (limit - digit) / base) return std::nullopt;
        value = value * base + digit;
    }
    // Negating in unsigned arithmetic wraps; the cast then yields the negative number, including
    // the lowest long long for 2^63.
    return static_cast<long long>(negative ? 0 - value : value);
}

std::string NumericBoolText(bool value) { return value ? "-1" : "0"; }

std::string JoinBarList(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += '|';
        out += items[i];
    }
    return out;
}

// Only the whole value is trimmed, not each item: " a | b " gives "a " and " b". "a||b" gives an
// empty middle item, and "a|" a trailing empty one.
std::vector<std::string> SplitBarList(const std::string& text) {
    std::vector<std::string> items;
    std::string t = Trim(text);
    if (t.empty()) return items;
    size_t start = 0;
    while (true) {
        size_t bar = t.find('|', start);
        // For the last item bar is npos, so substr takes the rest of the text.
        items.push_back(t.substr(start, bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return items;
}

std::string JoinCommaText(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        const std::string& item = items[i];
        // Empty items and items with a control character, blank, comma or quote are quoted; bytes
        // above 127 are not. {A B, C, empty} joins to "A B",C,"".
        bool quote = item.empty();
        for (unsigned char c : item)
            if (c <= ' ' || c == ',' || c == '"') quote = true;
        if (!quote) {
            out += item;
            continue;
        }
        out += '"';
        for (char c : item) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out;
}

// Blanks separate items as commas do, so a b gives a and b. A quoted item ends at its closing
// quote, so "a"b gives a and b. An unterminated quote runs to the end of the text, and empty text
// gives no items.
std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> items;
    size_t pos = 0, n = text.size();
    auto skipBlanks = [&] {
        while (pos < n && static_cast<unsigned char>(text[pos]) <= ' ') ++pos;
    };
    skipBlanks();
    while (pos < n) {
        std::string item;
        if (text[pos] == '"') {
            ++pos;
            while (pos < n) {
                if (text[pos] == '"') {
                    // A doubled quote inside quotes stands for one quote, undoing JoinCommaText.
                    if (pos + 1 < n && text[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += text[pos++];
            }
        } else {
            // A leading comma yields an empty item here, so ,a gives an empty item and a.
            while (pos < n && text[pos] != ',' && static_cast<unsigned char>(text[pos]) > ' ')
                item += text[pos++];
        }
        items.push_back(item);
        skipBlanks();
        if (pos < n && text[pos] == ',') {
            ++pos;
            skipBlanks();
            // A trailing comma adds one empty item: a, gives a and an empty item.
            if (pos == n) items.emplace_back();
        }
    }
    return items;
}

}  // namespace quarlen
