/*
 * Turns Oracle-style SQL text into SQL that SQLite accepts, sorts statements into OCI statement
 * type codes, reads ALTER SESSION SET options and splits simple BEGIN…END blocks into statements.
 * Every entry point first runs Tokenize, which keeps whitespace and comments as tokens so that
 * joining every token's text rebuilds the statement. TranslateStatement edits single tokens, then
 * runs RewriteRowLimits and QualifyCreatedObject over the same vector. Malformed input, such as an
 * unterminated string or a stray semicolon, is reported through Fail with an error number.
 */
#include "sql_translate.h"

#include <cctype>

#include "value_format.h"

namespace quarlen::fakeoci {

namespace {

// Joining the text of every token in order rebuilds the statement, except that Word text is
// upper-cased and q-quoted strings come out in standard quoted form.
struct Token {
    enum Kind { Space, Comment, Word, QuotedName, String, Number, Symbol };
    Kind kind;
    std::string text;
};

bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A word may start only with a letter or underscore but may go on with digits, "$" and "#", so
// SYS$X is one word.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#';
}

// For q-quoted strings, an opening bracket of any kind closes with its partner and any other
// delimiter closes with itself, so q'!it's!' ends at the "!'" pair.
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
            return open;
    }
}

// A string literal's content turned into a standard SQL literal.
std::string Literal(std::string_view content) {
    // Each embedded single quote is doubled, so the content it's becomes 'it''s'.
    std::string result = "'";
    for (char c : content) {
        result += c;
        if (c == '\'') result += '\'';
    }
    return result + "'";
}

std::vector<Token> Tokenize(std::string_view sql) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < sql.size()) {
        char c = sql[i];
        size_t start = i;
        if (std::isspace(static_cast<unsigned char>(c))) {
            while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
            tokens.push_back({Token::Space, std::string(sql.substr(start, i - start))});
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') ++i;
            tokens.push_back({Token::Comment, std::string(sql.substr(start, i - start))});
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            size_t end = sql.find("*/", i + 2);
            // An unterminated block comment takes the rest of the statement.
            i = end == std::string_view::npos ? sql.size() : end + 2;
            tokens.push_back({Token::Comment, std::string(sql.substr(start, i - start))});
        } else if ((c == 'q' || c == 'Q') && i + 2 < sql.size() && sql[i + 1] == '\'') {
            // The i + 2 check ensures a delimiter exists; the close is the delimiter's partner
            // followed by a quote, searched from the first content character. For example q'{a'b}'
            // yields the token 'a''b', and i moves past both closing characters.
            char close = ClosingQuote(sql[i + 2]);
            size_t end = sql.find(std::string{close, '\''}, i + 3);
            if (end == std::string_view::npos) Fail(1756, "quoted string not properly terminated");
            tokens.push_back({Token::String, Literal(sql.substr(i + 3, end - i - 3))});
            i = end + 2;
        } else if ((c == 'n' || c == 'N') && i + 1 < sql.size() && sql[i + 1] == '\'') {
            // No token is pushed, so the N prefix is dropped from the output and the next pass
            // reads the quote.
            ++i;  // a national literal is an ordinary one here
            continue;
        } else if (c == '\'') {
            ++i;
            while (true) {
                if (i >= sql.size()) Fail(1756, "quoted string not properly terminated");
                // A doubled quote is part of the content and does not end the literal; the token
                // keeps its quotes and doubling unchanged.
                if (sql[i] == '\'') {
                    if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            tokens.push_back({Token::String, std::string(sql.substr(start, i - start))});
        } else if (c == '"') {
            // A quoted name ends at the next double quote and keeps its quotes and case.
            size_t end = sql.find('"', i + 1);
            if (end == std::string_view::npos) Fail(1740, "missing double quote in identifier");
            i = end + 1;
            tokens.push_back({Token::QuotedName, std::string(sql.substr(start, i - start))});
        } else if (IsWordStart(c)) {
            while (i < sql.size() && IsWordChar(sql[i])) ++i;
            // Upper-casing here lets every later keyword test compare against upper-case text
            // only.
            tokens.push_back({Token::Word, Upper(sql.substr(start, i - start))});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < sql.size() &&
                    std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // Letters and dots are taken along with digits, so 1.5E3 and .5 are each a single
            // Number token.
            while (i < sql.size() &&
                   (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            tokens.push_back({Token::Number, std::string(sql.substr(start, i - start))});
        } else {
            // Two-character operators win over single characters, so "<=5" gives "<=" then 5,
            // while "<5" gives "<".
            static const char* const pairs[] = {"<=", ">=", "<>", "!=", "||", ":="};
            std::string symbol(1, c);
            for (const char* pair : pairs) {
                if (sql.substr(i, 2) == pair) symbol = pair;
            }
            i += symbol.size();
            tokens.push_back({Token::Symbol, symbol});
        }
    }
    return tokens;
}

bool Significant(const Token& t) { return t.kind != Token::Space && t.kind != Token::Comment; }

// Index of the next significant token after i (or tokens.size()).
size_t NextSignificant(const std::vector<Token>& tokens, size_t i) {
    for (++i; i < tokens.size(); ++i) {
        if (Significant(tokens[i])) return i;
    }
    return tokens.size();
}

// Returns tokens.size() when nothing precedes i, the same out-of-range marker NextSignificant
// uses, so IsWord and IsSymbol on it are false.
size_t PrevSignificant(const std::vector<Token>& tokens, size_t i) {
    while (i > 0) {
        --i;
        if (Significant(tokens[i])) return i;
    }
    return tokens.size();
}

bool IsWord(const std::vector<Token>& tokens, size_t i, std::string_view word) {
    return i < tokens.size() && tokens[i].kind == Token::Word && tokens[i].text == word;
}

bool IsSymbol(const std::vector<Token>& tokens, size_t i, std::string_view symbol) {
    return i < tokens.size() && tokens[i].kind == Token::Symbol && tokens[i].text == symbol;
}

// Collects up to count leading words, skipping whitespace and comments and stopping at the first
// other token; a leading "(" is returned alone. Tokenizing here means unterminated strings also
// reach Fail.
std::vector<std::string> LeadingWords(std::string_view sql, size_t count) {
    std::vector<std::string> words;
    for (const Token& t : Tokenize(sql)) {
        if (!Significant(t)) continue;
        if (t.kind == Token::Symbol && t.text == "(" && words.empty()) {
            words.push_back("(");
            break;
        }
        if (t.kind != Token::Word) break;
        words.push_back(t.text);
        if (words.size() == count) break;
    }
    return words;
}

// The end (exclusive) of the query level that holds token i: the ")" that
// closes its parenthesis, or the end of the statement.
size_t EndOfLevel(const std::vector<Token>& tokens, size_t i) {
    // Parentheses opened after i raise the depth, so from inside "(SELECT a FROM t WHERE b IN
    // (1,2))" the inner pair is passed over and the outer ")" is returned.
    int depth = 0;
    for (; i < tokens.size(); ++i) {
        if (IsSymbol(tokens, i, "(")) ++depth;
        if (IsSymbol(tokens, i, ")")) {
            if (depth == 0) return i;
            --depth;
        }
    }
    return tokens.size();
}

// "WHERE ROWNUM <= n" and "AND ROWNUM <= n" become a LIMIT of their query
// level. Any other use of ROWNUM is left for SQLite to refuse.
void RewriteRowLimits(std::vector<Token>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!IsWord(tokens, i, "ROWNUM")) continue;
        // The pattern is keyword, ROWNUM, "<" or "<=", a number, then something that ends the
        // condition; anything else is skipped.
        size_t prev = PrevSignificant(tokens, i);
        size_t op = NextSignificant(tokens, i);
        size_t number = NextSignificant(tokens, op);
        size_t after = NextSignificant(tokens, number);
        bool lessEqual = IsSymbol(tokens, op, "<=");
        if (!(IsWord(tokens, prev, "WHERE") || IsWord(tokens, prev, "AND")) ||
            !(lessEqual || IsSymbol(tokens, op, "<")) || number >= tokens.size() ||
            tokens[number].kind != Token::Number) {
            continue;
        }
        static const char* const followers[] = {"AND",   "ORDER", "GROUP",
                                                "UNION", "MINUS", "INTERSECT"};
        bool endsCondition = after >= tokens.size() || IsSymbol(tokens, after, ")");
        for (const char* word : followers)
            endsCondition = endsCondition || IsWord(tokens, after, word);
        if (!endsCondition) continue;

        // ROWNUM <= 5 gives 5, ROWNUM < 5 gives 4, and ROWNUM < 0 is clamped to 0 below.
        long limit = std::stol(tokens[number].text) - (lessEqual ? 0 : 1);
        size_t end = EndOfLevel(tokens, number + 1);
        // The insertion point lies after the number, so the indices prev through number stay valid
        // for the blanking below; the surrounding spaces keep LIMIT apart from its neighbours.
        tokens.insert(
            tokens.begin() + static_cast<std::ptrdiff_t>(end),
            Token{Token::Symbol, " LIMIT " + std::to_string(limit < 0 ? 0 : limit) + " "});
        // Drop the condition with the keyword that joined it.
        size_t from = prev, to = number;
        // "WHERE ROWNUM <= 5 AND x = 1" drops "ROWNUM <= 5 AND" to leave "WHERE x = 1"; otherwise
        // the joining keyword goes with the condition, so "x = 1 AND ROWNUM < 5" leaves "x = 1".
        if (IsWord(tokens, prev, "WHERE") && IsWord(tokens, after, "AND")) {
            from = i;
            to = after;
        }
        // Tokens are blanked rather than erased so the positions the loop walks stay meaningful.
        for (size_t k = from; k <= to; ++k) tokens[k] = Token{Token::Space, " "};
    }
}

// CREATE [UNIQUE|GLOBAL TEMPORARY] TABLE|VIEW|INDEX name: an unqualified
// name goes into the current schema, as Oracle creates it there.
void QualifyCreatedObject(std::vector<Token>& tokens, const std::string& schema) {
    // Casting -1 to size_t makes the pre-increment in NextSignificant wrap to 0, giving the first
    // significant token.
    size_t i = NextSignificant(tokens, static_cast<size_t>(-1));
    if (!IsWord(tokens, i, "CREATE")) return;
    for (i = NextSignificant(tokens, i); i < tokens.size(); i = NextSignificant(tokens, i)) {
        if (IsWord(tokens, i, "TABLE") || IsWord(tokens, i, "VIEW") || IsWord(tokens, i, "INDEX"))
            break;
        // Only UNIQUE, GLOBAL and TEMPORARY may come between CREATE and the object keyword; any
        // other word, such as OR, leaves the statement untouched.
        if (!(IsWord(tokens, i, "UNIQUE") || IsWord(tokens, i, "GLOBAL") ||
              IsWord(tokens, i, "TEMPORARY")))
            return;
    }
    size_t name = NextSignificant(tokens, i);
    while (IsWord(tokens, name, "IF") || IsWord(tokens, name, "NOT") ||
           IsWord(tokens, name, "EXISTS")) {
        name = NextSignificant(tokens, name);
    }
    // A name followed by "." is already qualified. Otherwise, with schema APP, CREATE TABLE t
    // becomes CREATE TABLE "APP".T.
    if (name >= tokens.size() || IsSymbol(tokens, NextSignificant(tokens, name), ".")) return;
    tokens[name].text = "\"" + schema + "\"." + tokens[name].text;
}

}  // namespace

StatementKind ClassifyStatement(std::string_view sql) {
    // Only the first two words matter; leading comments are skipped, and a leading "(" counts as a
    // parenthesized query.
    std::vector<std::string> words = LeadingWords(sql, 2);
    if (words.empty()) return StatementKind::Other;
    const std::string& first = words[0];
    if (first == "SELECT" || first == "WITH" || first == "(") return StatementKind::Select;
    if (first == "INSERT") return StatementKind::Insert;
    if (first == "UPDATE") return StatementKind::Update;
    if (first == "DELETE") return StatementKind::Delete;
    if (first == "CREATE") return StatementKind::Create;
    if (first == "DROP") return StatementKind::Drop;
    if (first == "ALTER") {
        return words.size() > 1 && words[1] == "SESSION" ? StatementKind::AlterSession
                                                         : StatementKind::Alter;
    }
    if (first == "BEGIN") return StatementKind::Begin;
    if (first == "DECLARE") return StatementKind::Declare;
    return StatementKind::Other;
}

ub2 StatementTypeCode(StatementKind kind) {
    switch (kind) {
        case StatementKind::Select:
            return OCI_STMT_SELECT;
        case StatementKind::Insert:
            return OCI_STMT_INSERT;
        case StatementKind::Update:
            return OCI_STMT_UPDATE;
        case StatementKind::Delete:
            return OCI_STMT_DELETE;
        case StatementKind::Create:
            return OCI_STMT_CREATE;
        case StatementKind::Drop:
            return OCI_STMT_DROP;
        case StatementKind::Alter:
        // Both ALTER kinds report the same OCI code, so only ClassifyStatement tells them apart.
        case StatementKind::AlterSession:
            return OCI_STMT_ALTER;
        case StatementKind::Begin:
            return OCI_STMT_BEGIN;
        case StatementKind::Declare:
            return OCI_STMT_DECLARE;
        case StatementKind::Other:
            return OCI_STMT_UNKNOWN;
    }
    // Reached only for a value outside the listed enumerators.
    return OCI_STMT_UNKNOWN;
}

std::string TranslateStatement(std::string_view sql, const std::string& currentSchema) {
    std::vector<Token> tokens = Tokenize(sql);
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        // Semicolons inside strings or comments are part of those tokens, so only a bare ";"
        // fails.
        if (IsSymbol(tokens, i, ";")) Fail(911, "invalid character");
        if (t.kind != Token::Word) continue;
        size_t next = NextSignificant(tokens, i);
        bool literalFollows = next < tokens.size() && tokens[next].kind == Token::String;
        // The typed prefix is blanked and the literal kept, so DATE '2020-01-31' becomes just the
        // quoted text.
        if ((t.text == "DATE" || t.text == "TIMESTAMP") && literalFollows) {
            t = Token{Token::Space, ""};
        } else if (t.text == "SYSDATE" || t.text == "SYSTIMESTAMP") {
            t.text += "()";
        } else if (t.text == "MINUS") {
            t.text = "EXCEPT";
        }
    }
    RewriteRowLimits(tokens);
    QualifyCreatedObject(tokens, currentSchema);
    std::string result;
    for (const Token& t : tokens) result += t.text;
    return result;
}

// The first two significant tokens are not checked; the third must be SET, followed by name =
// value triples. Six tokens is the minimum: one setting.
std::vector<SessionSetting> ParseAlterSession(std::string_view sql) {
    std::vector<Token> tokens = Tokenize(sql);
    std::vector<const Token*> words;
    for (const Token& t : tokens) {
        // The pointers refer into tokens, which is never changed afterwards, so they stay valid.
        if (Significant(t)) words.push_back(&t);
    }
    if (words.size() < 6 || words[2]->text != "SET") Fail(922, "missing or invalid option");
    std::vector<SessionSetting> settings;
    for (size_t i = 3; i < words.size(); i += 3) {
        // A short trailing triple fails, so seven significant tokens is an error.
        if (i + 2 >= words.size() || words[i]->kind != Token::Word || words[i + 1]->text != "=") {
            Fail(922, "missing or invalid option");
        }
        // Unquoted values keep the tokenizer's form, so word values arrive upper-cased.
        std::string value = words[i + 2]->text;
        if (words[i + 2]->kind == Token::String) {
            value = value.substr(1, value.size() - 2);
            // Each doubled quote loses one character and the search resumes one past it, so the
            // content '''' (two escaped quotes) becomes ''.
            for (size_t p = value.find("''"); p != std::string::npos; p = value.find("''", p + 1))
                value.erase(p, 1);
        }
        settings.push_back({words[i]->text, value});
    }
    return settings;
}

// The block must start with BEGIN; text up to each ";" becomes one untranslated statement, and
// collection stops at the first END word token.
std::vector<std::string> SplitPlsqlBlock(std::string_view sql) {
    std::vector<Token> tokens = Tokenize(sql);
    size_t begin = NextSignificant(tokens, static_cast<size_t>(-1));
    if (!IsWord(tokens, begin, "BEGIN")) {
        Fail(6550,
             "line 1, column 1:\nPLS-00103: only blocks without declarations are supported here");
    }
    std::vector<std::string> statements;
    std::string current;
    for (size_t i = begin + 1; i < tokens.size() && !IsWord(tokens, i, "END"); ++i) {
        if (!IsSymbol(tokens, i, ";")) {
            current += tokens[i].text;
            continue;
        }
        std::vector<std::string> first = LeadingWords(current, 1);
        // Pieces that are NULL statements, empty, or start with something other than a word or "("
        // are dropped, and text after the last ";" before END is never returned.
        if (!first.empty() && first[0] != "NULL") statements.push_back(current);
        current.clear();
    }
    return statements;
}

}  // namespace quarlen::fakeoci
