/*
 * Reads the DEFINE lines of a script into name/value pairs and rebuilds the text without them,
 * with the "&&name" references replaced. It also finds and replaces "&name"/"&&name" macros
 * outside comments. SetText stores every line, with a trailing CR removed, and Substituted works
 * only on those stored lines, so SetText must run first. MacroNames and ReplaceMacro share the
 * scan in ForEachMacro, so they agree on what counts as a macro.
 */
#include "oracle/defined_values_parser.h"

#include <cctype>
#include <regex>
#include <sstream>

#include "platform/text_codec.h"

namespace quarlen {

namespace {

// A DEFINE directive: the word at the start of a line, in any case. Only
// there: "DEFINE" inside a statement or a text literal is SQL, not a directive.
const std::regex& DefineLine() {
    // regex_match needs the whole line to fit, and the word must be followed by whitespace or end
    // the line, so "DEFINED x" is not a directive.
    static const std::regex pattern(R"(^\s*DEFINE(\s.*)?$)", std::regex::icase);
    return pattern;
}

// The next search starts after the inserted text, so the text just put in is not searched again.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// " =" and "= " become "=" until no blank touches an "=".
std::string JoinAssignments(std::string text) {
    // Each pass can leave a blank behind. For "a  =  b" the first pass gives "a = b" and the
    // second gives "a=b"; a third, unchanged pass ends the loop.
    std::string before;
    while (before != text) {
        before = text;
        text = ReplaceAll(ReplaceAll(text, " =", "="), "= ", "=");
    }
    return text;
}

// Scans the whole list and keeps the last match, so a later entry of the same name wins. It
// returns nullptr when no name matches under SameTextAscii.
const TNameValueList::TLine* Defined(const TNameValueList& values, const std::string& name) {
    const TNameValueList::TLine* found = nullptr;
    for (const auto& line : values)
        if (SameTextAscii(line.Name, name)) found = &line;
    return found;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Calls visit(start, length, name) for each "&name"/"&&name" outside "--"
// and "/* */" comments. Text literals are searched too: "where ENAME =
// '&name'" is the usual way to ask for a text value.
template <class Visit>
void ForEachMacro(const std::string& text, Visit visit) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (text.compare(i, 2, "--") == 0) {
            const auto end = text.find('\n', i);
            i = end == std::string::npos ? text.size() : end;
        } else if (text.compare(i, 2, "/*") == 0) {
            const auto end = text.find("*/", i + 2);
            i = end == std::string::npos ? text.size() : end + 2;
        } else if (c == '&') {
            // For "&&abc x" the name starts two characters on, end stops after "abc", and visit
            // gets (i, 5, "abc"). The reported span includes the ampersands.
            size_t nameAt = i + (text.compare(i, 2, "&&") == 0 ? 2 : 1);
            size_t end = nameAt;
            while (end < text.size() && IsWordChar(text[end])) ++end;
            if (end > nameAt) visit(i, end - i, text.substr(nameAt, end - nameAt));
            // When no word character follows the "&", end equals nameAt, and the max still moves i
            // forward by one.
            i = std::max(end, i + 1);
        } else {
            ++i;
        }
    }
}

}  // namespace

void TDefinedValuesParser::SetText(const std::string& text) {
    lines_.clear();
    values_.Clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Handles CRLF input; the CR would otherwise end up in the last value and in the rebuilt
        // text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines_.push_back(line);
        if (!std::regex_match(line, DefineLine())) continue;
        // words[0] is the DEFINE word itself. "DEFINE a = 1 b=\"x y\"" yields a=1 and b=x y.
        const std::vector<std::string> words = SplitWords(JoinAssignments(line));
        for (size_t i = 1; i < words.size(); ++i) {
            const auto equals = words[i].find('=');
            const std::string name = words[i].substr(0, equals);
            // A word without "=" defines its whole text as the name, with an empty value.
            values_.SetValue(name, equals == std::string::npos ? "" : words[i].substr(equals + 1));
        }
    }
}

std::string TDefinedValuesParser::Substituted() const {
    // Only "&&" references are substituted here, and unlike ForEachMacro this match does not skip
    // comments. Single "&" macros stay for MacroNames.
    static const std::regex reference(R"(&&([\d|\w]+))");
    std::string text;
    for (const std::string& line : lines_) {
        if (std::regex_match(line, DefineLine())) continue;
        // Lines are joined with '\n', so CRLF becomes LF and a final newline of the input is not
        // kept.
        if (!text.empty()) text += '\n';
        text += line;
    }
    if (values_.Empty()) return text;
    std::string out;
    auto from = std::sregex_iterator(text.begin(), text.end(), reference);
    size_t copied = 0;
    for (auto it = from; it != std::sregex_iterator(); ++it) {
        const auto* value = Defined(values_, (*it)[1].str());
        // An undefined name is not copied here. Because copied does not advance, its reference
        // text is copied unchanged with the next piece.
        if (!value) continue;
        out += text.substr(copied, static_cast<size_t>(it->position(0)) - copied) + value->Value;
        copied = static_cast<size_t>(it->position(0) + it->length(0));
    }
    return out + text.substr(copied);
}

std::vector<std::string> TDefinedValuesParser::MacroNames(const std::string& text) {
    std::vector<std::string> names;
    ForEachMacro(text, [&](size_t, size_t, const std::string& name) {
        for (const auto& known : names)
            if (SameTextAscii(known, name)) return;
        names.push_back(name);
    });
    return names;
}

std::string TDefinedValuesParser::ReplaceMacro(const std::string& text, const std::string& name,
                                               const std::string& value) {
    std::string out;
    size_t copied = 0;
    ForEachMacro(text, [&](size_t start, size_t length, const std::string& found) {
        if (!SameTextAscii(found, name)) return;
        // Macros of other names are copied as they stand. The whole "&name" or "&&name",
        // ampersands included, is replaced.
        out += text.substr(copied, start - copied) + value;
        copied = start + length;
    });
    return out + text.substr(copied);
}

std::vector<std::string> TDefinedValuesParser::SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : line) {
        // A quote marks the word as begun, so "" gives an empty word. Blanks between quotes stay
        // in the word, and an unclosed quote runs to the end of the line.
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace quarlen
