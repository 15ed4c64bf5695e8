// The query text of the MongoDB query window: a small shell-like language of
// "db.<collection>.find(<filter>, <projection>).limit(<n>)" and, for any
// other text, a server command. The text is interpreted here, away from the
// window, so that both the reading of the text and the run on a connection
// can be tested without one.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace quarlen {

class TMongoConnection;

struct TMongoQueryText {
    bool IsFind = false;
    std::string Collection;
    std::string Filter;      // JSON text of the filter document; empty: {}
    std::string Projection;  // JSON text of the projection document; empty: {}
    std::optional<int> Limit;
};

// A find when the text holds ".find" (in any case) and no ".count(";
// otherwise a command (IsFind false, nothing else set). A limit that is not
// a whole number raises std::invalid_argument naming it.
TMongoQueryText ParseMongoQueryText(const std::string& text);

// Compact JSON text re-indented for reading: one member or item per line,
// four blanks per level, texts left untouched.
std::string IndentJson(const std::string& json);

struct TMongoQueryResult {
    int Count = 0;     // documents a find listed; 0 for a command
    std::string Note;  // what the run had to do differently, to be shown
};

// Told of each entry to show: a found document or a command's answer, as
// indented JSON text.
using TMongoQueryEntrySink = std::function<void(const std::string& json)>;

// Runs the text on the connection. A find logs "Query: ", "QueryJson: " and
// "SelectorJson: " at debug level, queries the collection and passes on
// each document, up to the limit. A command runs {eval: text}; its reply's
// "retval" (or the whole reply) is the one entry. Servers since MongoDB 4.2
// have no eval: when the server does not know the command and the text is a
// JSON document, the document itself is run as the command and the Note says so.
TMongoQueryResult RunMongoQueryText(TMongoConnection& connection, const std::string& text,
                                    const TMongoQueryEntrySink& sink);

// The Note of a command run without eval.
extern const char* const kEvalUnavailableNote;

}  // namespace quarlen
