/*
 * Finds the client's tnsnames.ora through the TNS_ADMIN and ORACLE_HOME environment variables and
 * lists the aliases it defines. ParseTnsAliases drops whole comment lines, runs TTnsTokenizer over
 * the rest, and builds each alias from the tokens met at parenthesis depth 0 until an "=" closes
 * it, so descriptor bodies inside parentheses never reach an alias. GetOCIAliases joins the two
 * steps and turns a read failure into a debug log line.
 */
#include "oracle/oci_aliases.h"

#include <cctype>
#include <cstdlib>

#include "base/log.h"
#include "platform/text_codec.h"
#include "platform/text_file.h"

namespace quarlen {

namespace fs = std::filesystem;

namespace {

// An unset variable and one set to an empty value both give "", which the callers treat as not
// configured.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

enum class TTokenKind { Identifier, Number, Symbol, End };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text;
};

bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }

bool IsIdentifierChar(char c) {
    // '$' may continue an identifier but not start one, so "$X" reads as the symbol "$" followed
    // by the identifier "X".
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

// Splits the text into identifiers, numbers and one-character symbols;
// blanks, "#" comments (to the end of the line) and quoted strings (values
// inside the descriptors) are skipped. An unterminated string stops the scan.
class TTnsTokenizer {
public:
    explicit TTnsTokenizer(std::string_view text) : text_(text) {}

    TToken Next() {
        SkipBlanksAndComments();
        if (at_ >= text_.size()) return {};
        char c = text_[at_];
        // A quoted value is skipped whole and the scan goes on with the token after it; without a
        // closing quote the End token stops the scan, so the parser keeps only the aliases closed
        // so far.
        if (c == '"' || c == '\'') return SkipString(c) ? Next() : TToken{};
        if (IsIdentifierStart(c)) return Take(TTokenKind::Identifier, IsIdentifierChar);
        if (std::isdigit(static_cast<unsigned char>(c)))
            return Take(TTokenKind::Number,
                        [](char d) { return std::isdigit(static_cast<unsigned char>(d)) != 0; });
        ++at_;
        return {TTokenKind::Symbol, std::string(1, c)};
    }

private:
    void SkipBlanksAndComments() {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_])))
                ++at_;
            else if (text_[at_] == '#')
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            else
                return;
        }
    }

    bool SkipString(char quote) {
        size_t end = text_.find(quote, at_ + 1);
        if (end == std::string_view::npos) return false;
        at_ = end + 1;
        return true;
    }

    template <typename Pred>
    TToken Take(TTokenKind kind, Pred belongs) {
        size_t start = at_;
        while (at_ < text_.size() && belongs(text_[at_])) ++at_;
        return {kind, std::string(text_.substr(start, at_ - start))};
    }

    std::string_view text_;
    size_t at_ = 0;
};

// The text without the lines whose trimmed text begins with "#".
std::string WithoutCommentLines(std::string_view text) {
    std::string kept;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (Trim(line).rfind('#', 0) != 0) kept += line + "\n";
        start = end + 1;
    }
    return kept;
}

}  // namespace

std::string GetOracleHome() { return Environment("ORACLE_HOME"); }

std::string GetTnsAdmin() { return Environment("TNS_ADMIN"); }

fs::path FindTnsNamesFile() {
    // The error_code overloads make a path that cannot be checked count as absent instead of
    // throwing.
    std::error_code ec;
    std::string tnsAdmin = GetTnsAdmin();
    if (!tnsAdmin.empty() && fs::is_regular_file(fs::path(tnsAdmin) / "tnsnames.ora", ec))
        return fs::path(tnsAdmin) / "tnsnames.ora";
    std::string home = GetOracleHome();
    if (home.empty()) return {};
    // TNS_ADMIN wins over ORACLE_HOME; of the two folders under the home, the first that holds a
    // regular file named tnsnames.ora is taken.
    for (const char* folder : {"network/admin", "net80/admin"}) {
        fs::path file = fs::path(home) / folder / "tnsnames.ora";
        if (fs::is_regular_file(file, ec)) return file;
    }
    return {};
}

std::vector<std::string> ParseTnsAliases(std::string_view text) {
    std::vector<std::string> aliases;
    std::string kept = WithoutCommentLines(text);
    TTnsTokenizer tokens(kept);
    int depth = 0;
    // Set when the previous token was ".", so that the next name joins the alias as a domain part.
    bool afterDot = false;
    std::string alias;
    for (TToken token = tokens.Next(); token.Kind != TTokenKind::End; token = tokens.Next()) {
        bool dot = token.Kind == TTokenKind::Symbol && token.Text == ".";
        if (token.Text == "(") {
            ++depth;
        } else if (token.Text == ")") {
            // A stray ")" must not hide every later entry.
            depth = depth > 0 ? depth - 1 : 0;
        } else if (depth == 0 && token.Text == "=") {
            if (!alias.empty()) aliases.push_back(alias);
            alias.clear();
        } else if (depth == 0 &&
                   (token.Kind == TTokenKind::Identifier || token.Kind == TTokenKind::Number)) {
            // For "sales.world = (...)" the tokens sales, ".", world give "sales", since WORLD is
            // dropped in any letter case; "hr-db.corp = (...)" gives "hr-db.corp".
            if (!afterDot)
                alias += token.Text;
            else if (!SameTextAscii(token.Text, "WORLD"))
                alias += "." + token.Text;
        } else if (depth == 0 && token.Text == "-") {
            alias += "-";
        }
        // Every token, parentheses included, resets the flag, so only a name right after the dot
        // is taken as its domain part.
        afterDot = dot;
    }
    return aliases;
}

void GetOCIAliases(std::vector<std::string>& aliases) {
    fs::path file = FindTnsNamesFile();
    if (file.empty()) return;
    // If reading or parsing throws, the assignment never happens and the list stays as it was; the
    // error only reaches the debug log.
    try {
        aliases = ParseTnsAliases(ReadTextFile(file));
    } catch (const std::exception& e) {
        TLog::GetLogger().Debug("GetOCIAliases " + file.string() + ": " + e.what());
    }
}

}  // namespace quarlen
