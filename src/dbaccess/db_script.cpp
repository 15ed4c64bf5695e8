/*
 * Splits SQL script text into statements and runs them in order. SplitSqlStatements scans the text
 * character by character. Literals, quoted names and comments are copied whole through
 * EndOfQuoted, so their semicolons never split. A semicolon ends a statement unless the text so
 * far opens a PL/SQL block, and a line holding only "/" ends any statement. TDBScript::Execute
 * sends queries to DataSet and other statements to a command query and reports each success
 * through AfterStatement. On a failure it calls OnError and stops with the error.
 */
#include "dbaccess/db_script.h"

#include <cctype>

#include "dbaccess/db_error.h"
#include "dbaccess/db_query.h"

namespace quarlen {

namespace {

bool IsWordChar(char c) {
    // These are the characters of unquoted Oracle names, so "V$SESSION" and "A#1" each read as one
    // word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

size_t SkipSpaceAndComments(std::string_view text, size_t pos) {
    while (pos < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        } else if (text.substr(pos, 2) == "--") {
            // A line comment runs to its newline; pos stops on the '\n', which the next round
            // skips as a blank. Without a newline, the comment takes the rest of the text.
            pos = text.find('\n', pos);
            if (pos == std::string_view::npos) return text.size();
        } else if (text.substr(pos, 2) == "/*") {
            size_t end = text.find("*/", pos + 2);
            // An unterminated block comment takes the rest of the text.
            pos = end == std::string_view::npos ? text.size() : end + 2;
        } else {
            break;
        }
    }
    return pos;
}

// The first words of a statement, upper-cased, after blanks and comments.
std::vector<std::string> LeadingWords(std::string_view text, size_t count) {
    std::vector<std::string> words;
    size_t pos = SkipSpaceAndComments(text, 0);
    // Reading stops at the first character that cannot be part of a word, such as "(" or a quote,
    // even when fewer than count words were read.
    while (words.size() < count && pos < text.size() && IsWordChar(text[pos])) {
        std::string word;
        while (pos < text.size() && IsWordChar(text[pos])) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos++])));
        }
        words.push_back(word);
        pos = SkipSpaceAndComments(text, pos);
    }
    return words;
}

bool IsPlsqlBlock(std::string_view statement) {
    // Five words cover the longest prefix checked: in "CREATE OR REPLACE EDITIONABLE PACKAGE", the
    // kind sits at index 4.
    std::vector<std::string> words = LeadingWords(statement, 5);
    if (words.empty()) return false;
    if (words[0] == "BEGIN" || words[0] == "DECLARE") return true;
    // Anything other than BEGIN, DECLARE or a CREATE of a listed kind, such as "CREATE TABLE", is
    // plain SQL whose semicolon ends it.
    if (words[0] != "CREATE") return false;
    size_t i = 1;
    if (i + 1 < words.size() && words[i] == "OR" && words[i + 1] == "REPLACE") i += 2;
    if (i < words.size() && (words[i] == "EDITIONABLE" || words[i] == "NONEDITIONABLE")) ++i;
    if (i >= words.size()) return false;
    for (const char* kind :
         {"FUNCTION", "PROCEDURE", "PACKAGE", "TRIGGER", "TYPE", "LIBRARY", "JAVA"}) {
        if (words[i] == kind) return true;
    }
    return false;
}

char ClosingQuote(char open) {
    switch (open) {
        case '[':
            return ']';
        case '{':
            return '}';
        case '(':
            return ')';
        case '<':
            return '>';
        default:
            // Any other delimiter closes with itself, as in q'!text!'.
            return open;
    }
}

// The end (exclusive) of the literal, quoted name or comment that starts at
// pos, or pos itself when none starts there.
size_t EndOfQuoted(std::string_view text, size_t pos) {
    auto until = [&](size_t from, std::string_view closing) {
        size_t end = text.find(closing, from);
        return end == std::string_view::npos ? text.size() : end + closing.size();
    };
    char c = text[pos];
    char next = pos + 1 < text.size() ? text[pos + 1] : '\0';
    if (c == '-' && next == '-') {
        size_t end = text.find('\n', pos);
        // The end excludes the newline, so the caller still sees it, sets lineStart and can notice
        // a following "/" line.
        return end == std::string_view::npos ? text.size() : end;
    }
    if (c == '/' && next == '*') return until(pos + 2, "*/");
    if (c == '"') return until(pos + 1, "\"");
    if (c == '\'') {
        size_t i = pos + 1;
        while (i < text.size()) {
            // A doubled quote is an escaped quote inside the literal, so 'it''s' is one literal.
            // An unterminated literal takes the rest of the text.
            if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
                i += 2;
            } else if (text[i] == '\'') {
                return i + 1;
            } else {
                ++i;
            }
        }
        return text.size();
    }
    // Oracle's alternative quoting q'[...]', also after N.
    bool startsWord =
        pos == 0 || !IsWordChar(text[pos - 1]) ||
        ((text[pos - 1] == 'n' || text[pos - 1] == 'N') && (pos < 2 || !IsWordChar(text[pos - 2])));
    // The q must start a word, or follow an N that does, so a q ending a longer word is not a
    // quote. In q'[it's]', the span ends only after "]'", so the inner quote does not close it.
    if ((c == 'q' || c == 'Q') && next == '\'' && startsWord && pos + 2 < text.size()) {
        return until(pos + 3, std::string{ClosingQuote(text[pos + 2]), '\''});
    }
    return pos;
}

bool IsSlashLine(std::string_view text, size_t lineStart) {
    size_t end = text.find('\n', lineStart);
    // The line's text up to its newline, trimmed, must be exactly "/".
    return Trim(text.substr(lineStart, end == std::string_view::npos ? std::string_view::npos
                                                                     : end - lineStart)) == "/";
}

}  // namespace

std::vector<std::string> SplitSqlStatements(std::string_view script) {
    std::vector<std::string> statements;
    std::string current;
    auto flush = [&] {
        std::string_view statement = Trim(current);
        // Statements made only of blanks and comments are dropped, such as the empty text after a
        // final semicolon.
        if (SkipSpaceAndComments(statement, 0) < statement.size())
            statements.emplace_back(statement);
        current.clear();
    };
    size_t pos = 0;
    bool lineStart = true;
    while (pos < script.size()) {
        // A slash is checked only at the start of a line, so a "/" within a line stays ordinary
        // text. The slash line itself is not kept.
        if (lineStart && IsSlashLine(script, pos)) {
            flush();
            size_t end = script.find('\n', pos);
            pos = end == std::string_view::npos ? script.size() : end + 1;
            continue;
        }
        lineStart = false;
        char c = script[pos];
        // Quoted spans and comments are appended whole, and a ";" inside them never ends a
        // statement.
        if (size_t end = EndOfQuoted(script, pos); end != pos) {
            current.append(script.substr(pos, end - pos));
            pos = end;
        } else if (c == ';' && !IsPlsqlBlock(current)) {
            flush();
            ++pos;
        } else {
            current += c;
            // lineStart turns true only after a newline copied here.
            lineStart = c == '\n';
            ++pos;
        }
    }
    // The last statement is kept even without a ";" or "/" after it.
    flush();
    return statements;
}

bool IsQueryStatement(std::string_view statement) {
    size_t pos = SkipSpaceAndComments(statement, 0);
    // A leading parenthesis counts as a query, as in "(select a from t) union (select b from u)".
    if (pos < statement.size() && statement[pos] == '(') return true;
    std::vector<std::string> words = LeadingWords(statement, 1);
    return !words.empty() && (words[0] == "SELECT" || words[0] == "WITH");
}

TDBScript::TDBScript(TDBConnection& connection) : connection_(connection) {}

TDBScript::~TDBScript() = default;

TDBQuery& TDBScript::DataSet() {
    if (dataSet_) return *dataSet_;
    // When dataSet_ is set it takes precedence; otherwise the script's own query is created on
    // first need and reused.
    if (!ownDataSet_) ownDataSet_ = std::make_unique<TDBQuery>(connection_);
    return *ownDataSet_;
}

void TDBScript::Execute() {
    // One command query serves every statement that is not a query.
    TDBQuery command(connection_);
    for (const std::string& statement : SplitSqlStatements(sql_)) {
        int64_t rowsAffected = 0;
        try {
            if (IsQueryStatement(statement)) {
                TDBQuery& rows = DataSet();
                rows.SetSQL(statement);
                // Each Open closes the previous query's rows on the same data set, so after
                // Execute only the last query's rows stay open.
                rows.Open();
            } else {
                command.SetSQL(statement);
                command.Execute();
                // Queries leave rowsAffected at 0.
                rowsAffected = command.RowsAffected();
            }
        } catch (const EDatabaseError& e) {
            EDatabaseError error = e.WithStatement(statement);
            if (OnError) OnError(statement, error);
            // OnError sees the error with its statement attached; the throw then stops the script,
            // and later statements do not run.
            throw error;
        }
        // AfterStatement is called only for a statement that succeeded.
        if (AfterStatement) AfterStatement(statement, rowsAffected);
    }
}

}  // namespace quarlen
