/*
 * Parses the query window's text and runs it on a connection. ParseMongoQueryText finds the
 * ".find" call, then cuts out the collection, the bracketed arguments (split into filter and
 * projection) and any ".limit(n)". Any other text is sent as {eval: text}. When the server does
 * not know eval and the text is a JSON document, that document is run as the command instead. Each
 * found document or answer reaches the caller through the sink as JSON re-indented by IndentJson.
 */
#include "dest/mongo_query_text.h"

#include <regex>
#include <stdexcept>

#include "base/log.h"
#include "mongo/json.h"
#include "mongo/mongo_connection.h"
#include "mongo/mongo_errors.h"
#include "mongo/mongo_wire_query.h"
#include "platform/text_codec.h"

namespace quarlen {

const char* const kEvalUnavailableNote =
    "eval is not available on this server; ran the text as a command";

namespace {

// Offsets found in lower are used on text, so both must have the same length. 7 skips ".limit(".
// For example, "x.limit( 5 )" yields 5, "5x" or empty throws, and an unclosed call takes the rest
// of the text.
std::optional<int> LimitOf(const std::string& text, const std::string& lower) {
    const auto start = lower.find(".limit(");
    if (start == std::string::npos) return std::nullopt;
    const auto from = start + 7;
    const auto end = lower.find(')', from);
    const std::string number = Trim(text.substr(from, end == std::string::npos ? end : end - from));
    size_t used = 0;
    int limit = 0;
    try {
        // A failed stoi sets used to 0, so every bad text fails with the same message naming it.
        limit = std::stoi(number, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (number.empty() || used != number.size())
        throw std::invalid_argument("'" + number + "' is not a valid integer value");
    return limit;
}

// Where the find call begins: the first ".find" followed by "(", so that a
// collection named "findings" is not taken for the call; else the first ".find".
size_t FindCallAt(const std::string& lower) {
    static const std::regex call(R"(\.find\s*\()");
    std::smatch match;
    if (std::regex_search(lower, match, call)) return static_cast<size_t>(match.position(0));
    return lower.find(".find");
}

// Where the bracket at `open` is closed, brackets of every kind nested
// and texts in quotes skipped; npos when it is not closed.
size_t ClosingBracket(const std::string& text, size_t open) {
    // One depth counts all bracket kinds together. From the "(" of ({a: ")"}), the quoted ")" is
    // skipped and the final ")" returns at depth 0.
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // A backslash skips the next character, so an escaped quote does not end the quoted
            // text.
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '{' || c == '[') {
            ++depth;
        } else if ((c == ')' || c == '}' || c == ']') && --depth == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// The text inside the parentheses of ".find(...)". A text whose brackets do
// not pair up is cut as written: up to the ")." that ends the call when more
// calls follow, else up to the last ")".
std::string FindArguments(const std::string& text, size_t findAt) {
    const auto open = text.find('(', findAt);
    if (open == std::string::npos) return {};
    const auto close = ClosingBracket(text, open);
    if (close != std::string::npos) return Trim(text.substr(open + 1, close - open - 1));
    std::string rest = text.substr(open + 1);
    // For example, "db.c.find({a: 1).limit(3)" never closes the "(", so it is cut before ")." and
    // gives "{a: 1".
    const auto chained = rest.find(").");
    if (chained != std::string::npos) return Trim(rest.substr(0, chained));
    const auto last = rest.rfind(')');
    return Trim(last == std::string::npos ? rest : rest.substr(0, last));
}

// The filter and the projection are split where "}", ",", "{" meet, but
// only after the whole first document: a filter such as
// {$or: [{a: 1}, {b: 2}]} holds that sequence itself.
void SplitArguments(const std::string& arguments, TMongoQueryText& query) {
    static const std::regex separator(R"(\}\s*,\s*\{)");
    // Only a filter that starts with "{" has a known end. Otherwise rest stays empty and the whole
    // text becomes the filter.
    const size_t end = arguments.front() == '{' ? ClosingBracket(arguments, 0) : std::string::npos;
    std::smatch match;
    const std::string rest = end == std::string::npos ? std::string() : arguments.substr(end);
    // The separator must start right at the filter's closing "}". For "{a: 1}, {b: 1}", end is 5
    // and rest "}, {b: 1}" matches at 0, giving Filter "{a: 1}" and Projection "{b: 1}".
    if (!std::regex_search(rest, match, separator) || match.position(0) != 0) {
        query.Filter = arguments;
        return;
    }
    query.Filter = arguments.substr(0, end + 1);
    query.Projection = "{" + rest.substr(static_cast<size_t>(match.length(0)));
}

IBSONDocumentPtr DocumentOf(const std::string& json) {
    // No filter text becomes an empty document, which selects every document.
    return json.empty() ? NewBSONDocument() : JsonToBson(json);
}

int RunFind(TMongoConnection& connection, const std::string& text, const TMongoQueryText& query,
            const TMongoQueryEntrySink& sink) {
    TLogger& log = TLog::GetLogger();
    log.Debug("Query: " + text);
    log.Debug("QueryJson: " + query.Filter);
    log.Debug("SelectorJson: " + query.Projection);
    IBSONDocumentPtr filter = DocumentOf(query.Filter);
    // An empty projection is passed as null rather than as an empty document.
    IBSONDocumentPtr projection = query.Projection.empty() ? nullptr : JsonToBson(query.Projection);
    TMongoWireQuery cursor(connection.RequireWire());
    cursor.Query(query.Collection, filter, 0, projection);
    int count = 0;
    // One document is reused for every Next, and each is turned into text before the next call
    // fills it again.
    IBSONDocumentPtr document = NewBSONDocument();
    // The limit is checked before Next, so nothing is fetched past it. A limit of 0 or below lists
    // none.
    while ((!query.Limit || count < *query.Limit) && cursor.Next(document)) {
        sink(IndentJson(BsonToJson(*document)));
        ++count;
    }
    return count;
}

// The JSON text of one value: written as the only member of a document and
// cut out of it, since the writer works on whole documents.
std::string ValueJson(const TVariant& value) {
    if (value.IsObject())
        if (auto document = std::dynamic_pointer_cast<IBSONDocument>(value.AsObject()))
            return BsonToJson(*document);
    IBSONDocumentPtr holder = NewBSONDocument();
    holder->SetItem("v", value);
    const std::string json = BsonToJson(*holder);
    const auto colon = json.find(':');
    // Takes what lies between the first colon and the final "}". If the holder writes {"v":5},
    // this gives 5.
    return json.substr(colon + 1, json.size() - colon - 2);
}

std::string AnswerOf(const IBSONDocument& reply) {
    // An eval reply holds its value under "retval". A reply without it is shown whole.
    if (const TVariant* retval = reply.Find("retval")) return IndentJson(ValueJson(*retval));
    return IndentJson(BsonToJson(reply));
}

bool IsUnknownCommand(const std::string& message) {
    const std::string lower = LowerAscii(message);
    return lower.find("no such command") != std::string::npos ||
           lower.find("command not found") != std::string::npos ||
           lower.find("unknown command") != std::string::npos ||
           lower.find("commandnotfound") != std::string::npos;
}

IBSONDocumentPtr CommandDocumentOf(const std::string& text) {
    const std::string trimmed = Trim(text);
    // Text that is not a "{" document, or does not parse, gives null, and the caller then rethrows
    // the original error.
    if (trimmed.empty() || trimmed.front() != '{') return nullptr;
    try {
        return JsonToBson(trimmed);
    } catch (const std::exception&) {
        return nullptr;
    }
}

TMongoQueryResult RunCommandText(TMongoConnection& connection, const std::string& text,
                                 const TMongoQueryEntrySink& sink) {
    TMongoWire& wire = connection.RequireWire();
    IBSONDocumentPtr eval = NewBSONDocument();
    eval->SetItem("eval", TVariant(text));
    TMongoQueryResult result;
    IBSONDocumentPtr reply;
    try {
        reply = wire.RunCommand(eval);
    } catch (const EMongoException& error) {
        IBSONDocumentPtr command =
            IsUnknownCommand(error.what()) ? CommandDocumentOf(text) : nullptr;
        if (!command) throw;
        reply = wire.RunCommand(command);
        result.Note = kEvalUnavailableNote;
    }
    sink(AnswerOf(*reply));
    return result;
}

}  // namespace

TMongoQueryText ParseMongoQueryText(const std::string& text) {
    TMongoQueryText query;
    const std::string lower = LowerAscii(text);
    // ".count(" makes the text a command even when it holds ".find", as in "db.c.find().count()".
    if (lower.find(".find") == std::string::npos || lower.find(".count(") != std::string::npos)
        return query;
    const auto findAt = FindCallAt(lower);
    query.IsFind = true;
    query.Limit = LimitOf(text, lower);
    // For example, "db.users.find({})" gives "db.users" here and "users" once the next line drops
    // "db." in any case.
    query.Collection = Trim(text.substr(0, findAt));
    if (LowerAscii(query.Collection).rfind("db.", 0) == 0) query.Collection.erase(0, 3);
    // +5 skips ".find" to reach the call's opening bracket.
    const std::string arguments = FindArguments(text, findAt + 5);
    // Empty arguments leave Filter and Projection empty, which RunFind treats as {} and no
    // projection.
    if (!arguments.empty()) SplitArguments(arguments, query);
    return query;
}

std::string IndentJson(const std::string& json) {
    std::string out;
    int depth = 0;
    bool inText = false;
    auto newLine = [&] { out += '\n' + std::string(static_cast<size_t>(depth) * 4, ' '); };
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inText) {
            out += c;
            // The escaped character is copied as is, so \" does not end the text.
            if (c == '\\' && i + 1 < json.size())
                out += json[++i];
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
            case '"':
                inText = true;
                out += c;
                break;
            case '{':
            case '[':
                out += c;
                // An empty {} or [] stays on one line without changing the depth.
                if (i + 1 < json.size() && (json[i + 1] == '}' || json[i + 1] == ']')) {
                    out += json[++i];
                    break;
                }
                ++depth;
                newLine();
                break;
            case '}':
            case ']':
                // The depth drops before the newline, so the closing bracket lines up with the
                // line of its opener. For example, {"a":1} becomes three lines with "a": 1
                // indented four blanks.
                --depth;
                newLine();
                out += c;
                break;
            case ',':
                out += c;
                newLine();
                break;
            case ':':
                out += ": ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

TMongoQueryResult RunMongoQueryText(TMongoConnection& connection, const std::string& text,
                                    const TMongoQueryEntrySink& sink) {
    const TMongoQueryText query = ParseMongoQueryText(text);
    // A command leaves Count at 0. Its single answer has already gone to the sink.
    if (!query.IsFind) return RunCommandText(connection, text, sink);
    TMongoQueryResult result;
    result.Count = RunFind(connection, text, query, sink);
    return result;
}

}  // namespace quarlen
