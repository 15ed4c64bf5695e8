// Reading the MongoDB query window's text: a find with its collection,
// filter, projection and limit, or a command; and the indented JSON shown.
#include "dest/mongo_query_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quarlen {
namespace {

// Each text must read as a find: blanks around the text, no "db.", any letter case in "db", "find"
// and "limit", and a blank before the parenthesis are all accepted; the collection keeps its own
// case; quotes and brackets inside strings do not end the filter; a sort is passed over; an
// unclosed call still gives its filter.
TEST(MongoQueryText, ReadsAFind) {
    struct Case {
        const char* text;
        const char* collection;
        const char* filter;
        const char* projection;
        // std::nullopt stands for no .limit() in the text.
        std::optional<int> limit;
    };
    const Case cases[] = {
        {"db.people.find()", "people", "", "", std::nullopt},
        {"  db.people.find( )  ", "people", "", "", std::nullopt},
        {"people.find({a: 1})", "people", "{a: 1}", "", std::nullopt},
        {"DB.People.FIND({a: 1}, {b: 1}).limit(5)", "People", "{a: 1}", "{b: 1}", 5},
        {"db.p.find({a: {$gt: 1}}  ,\n  {b: 1, c: 0}).Limit( 7 )", "p", "{a: {$gt: 1}}",
         "{b: 1, c: 0}", 7},
        {"db.p.find({a: 1}).sort({b: 1})", "p", "{a: 1}", "", std::nullopt},
        {"db.p.find({t: \"x)\"})", "p", "{t: \"x)\"}", "", std::nullopt},
        {"db.my coll.find({})", "my coll", "{}", "", std::nullopt},
        {"db.findings.find({a: 1})", "findings", "{a: 1}", "", std::nullopt},
        {"db.p.find ({a: 1})", "p", "{a: 1}", "", std::nullopt},
        {"db.p.find({$or: [{a: 1}, {b: \"}, {\"}]}, {a: 1})", "p", "{$or: [{a: 1}, {b: \"}, {\"}]}",
         "{a: 1}", std::nullopt},
        {"db.p.find({$or: [{a: 1},{b: 2}]})", "p", "{$or: [{a: 1},{b: 2}]}", "", std::nullopt},
        {"db.p.find({t: \"a).\"}, {t: 1}).limit(2)", "p", "{t: \"a).\"}", "{t: 1}", 2},
        {"db.p.find({t: 1}", "p", "{t: 1}", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the text being read in any failing expectation of this pass.
        SCOPED_TRACE(c.text);
        const TMongoQueryText query = ParseMongoQueryText(c.text);
        EXPECT_TRUE(query.IsFind);
        EXPECT_EQ(c.collection, query.Collection);
        EXPECT_EQ(c.filter, query.Filter);
        EXPECT_EQ(c.projection, query.Projection);
        EXPECT_EQ(c.limit, query.Limit);
    }
}

// A count after a find, any call other than find, a bare document and empty text all read as a
// command with an empty collection.
TEST(MongoQueryText, AnythingElseIsACommand) {
    for (const char* text : {"{ping: 1}", "db.people.find().count()", "db.people.count({})",
                             "db.getCollectionNames()", ""}) {
        const TMongoQueryText query = ParseMongoQueryText(text);
        EXPECT_FALSE(query.IsFind) << text;
        EXPECT_EQ("", query.Collection) << text;
    }
}

// A limit that is empty or not digits alone throws rather than being left out.
TEST(MongoQueryText, ALimitMustBeAWholeNumber) {
    for (const char* text :
         {"db.p.find().limit(x)", "db.p.find().limit()", "db.p.find().limit(5x)"})
        EXPECT_THROW(ParseMongoQueryText(text), std::invalid_argument) << text;
}

// Four spaces per level and a space after each colon; an empty object or array stays on one line,
// and brackets and escaped quotes inside a string are copied as they stand.
TEST(MongoQueryText, IndentsJsonForReading) {
    struct Case {
        const char* json;
        const char* indented;
    };
    const Case cases[] = {
        {R"({"a":1})", "{\n    \"a\": 1\n}"},
        {R"({"a":{"b":[1,2]},"c":{}})",
         "{\n    \"a\": {\n        \"b\": [\n            1,\n            2\n        ]\n    },\n"
         "    \"c\": {}\n}"},
        {R"({"t":"{x:[1,2]}, \"q\""})", "{\n    \"t\": \"{x:[1,2]}, \\\"q\\\"\"\n}"},
        {"[]", "[]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.indented, IndentJson(c.json)) << c.json;
}

}  // namespace
}  // namespace quarlen
