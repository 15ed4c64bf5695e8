// The iterator over encoded documents: every element type read from the
// bytes our encoder writes and from crafted bytes, embedded documents and
// arrays walked or skipped, and every malformed document refused as loading
// it into a document refuses it, with the same message.
#include "mongo/bson_iterator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mongo/bson_document.h"
#include "platform/date_time.h"
#include "support/bson_bytes.h"
#include "support/bson_malformed.h"
#include "support/error_text.h"

namespace quarlen {
namespace {

using test::Doc;
using test::Elem;
using test::F64;
using test::Le32;
using test::Le64;
using test::MessageOf;
using test::Str;

// The only element of a one-element document, for the checks of a case.
struct Single {
    // Tests TBSONIterator, which walks an encoded document one element at a time. Next moves to
    // the following element, and the current element is read through Type, Key, Value, ValueOffset
    // and typed getters; Embedded opens a nested iterator. The Single helper builds a one-element
    // document and steps onto that element, so a case can check it directly. Other tests walk
    // SaveBSON output recursively and show three behaviours: embedded values are passed unread
    // unless opened, text is checked only when asked for, and CheckBSON refuses the same malformed
    // bytes as LoadBSON with the same message.
    explicit Single(std::string bytesIn) : bytes(std::move(bytesIn)), elements(bytes) {
        EXPECT_TRUE(elements.Next());
    }
    // bytes is declared before elements, so it is built first and the iterator is built over this
    // stored copy, which lives as long as the iterator does.
    std::string bytes;
    TBSONIterator elements;
};

TEST(BSONIteratorTest, ReadsEachElementTypeFromItsBytes) {
    // Sixteen equal bytes fill the payload of the uuid case.
    const std::string guid(16, '\x42');
    struct Case {
        const char* name;
        std::string element;  // under the key "k"
        TBSONType type;
        std::string value;  // the value's bytes the iterator must hand out
        // This is left nullptr where a case checks no typed getter.
        std::function<void(const TBSONIterator&)> check;
    } cases[] = {
        {"double", Elem(0x01, "k", F64(-0.5)), TBSONType::Double, F64(-0.5),
         [](const TBSONIterator& e) {
             EXPECT_EQ(e.Double(), -0.5);
             EXPECT_EQ(e.Number(), -0.5);
         }},
        {"text", Elem(0x02, "k", Str("gr\xC3\xBC\xC3\x9F")), TBSONType::String,
         Str("gr\xC3\xBC\xC3\x9F"),
         [](const TBSONIterator& e) { EXPECT_EQ(e.Text(), "gr\xC3\xBC\xC3\x9F"); }},
        {"empty text", Elem(0x02, "k", Str("")), TBSONType::String, Str(""),
         [](const TBSONIterator& e) { EXPECT_EQ(e.Text(), ""); }},
        {"binary", Elem(0x05, "k", Le32(3) + std::string("\0a\0b", 4)), TBSONType::Binary,
         Le32(3) + std::string("\0a\0b", 4), nullptr},
        {"old binary", Elem(0x05, "k", Le32(5) + "\x02" + Le32(1) + "z"), TBSONType::Binary,
         Le32(5) + "\x02" + Le32(1) + "z", nullptr},
        {"uuid", Elem(0x05, "k", Le32(16) + "\x04" + guid), TBSONType::Binary,
         Le32(16) + "\x04" + guid, nullptr},
        {"object id", Elem(0x07, "k", std::string(12, '\x5F')), TBSONType::ObjectId,
         std::string(12, '\x5F'), nullptr},
        {"true", Elem(0x08, "k", std::string(1, '\1')), TBSONType::Boolean, std::string(1, '\1'),
         [](const TBSONIterator& e) { EXPECT_TRUE(e.Bool()); }},
        {"false", Elem(0x08, "k", std::string(1, '\0')), TBSONType::Boolean, std::string(1, '\0'),
         [](const TBSONIterator& e) { EXPECT_FALSE(e.Bool()); }},
        {"date before 1970", Elem(0x09, "k", Le64(-618076800000LL)), TBSONType::DateTime,
         Le64(-618076800000LL),
         [](const TBSONIterator& e) {
             EXPECT_EQ(e.Int64(), -618076800000LL);
             // Number gives nothing for a date, while the double and int32 cases get a number
             // back.
             EXPECT_EQ(e.Number(), std::nullopt);
         }},
        {"null", Elem(0x0A, "k"), TBSONType::Null, "", nullptr},
        {"regular expression", Elem(0x0B, "k", std::string("a/b\0mi\0", 7)), TBSONType::RegEx,
         std::string("a/b\0mi\0", 7), nullptr},
        {"code", Elem(0x0D, "k", Str("f()")), TBSONType::JavaScript, Str("f()"),
         [](const TBSONIterator& e) { EXPECT_EQ(e.Text(), "f()"); }},
        {"symbol", Elem(0x0E, "k", Str("sym")), TBSONType::Symbol, Str("sym"),
         [](const TBSONIterator& e) { EXPECT_EQ(e.Text(), "sym"); }},
        {"int32", Elem(0x10, "k", Le32(-7)), TBSONType::Int32, Le32(-7),
         [](const TBSONIterator& e) {
             EXPECT_EQ(e.Int32(), -7);
             EXPECT_EQ(e.Number(), -7.0);
         }},
        {"timestamp", Elem(0x11, "k", Le64(0x0000000500000007)), TBSONType::Timestamp,
         Le64(0x0000000500000007),
         [](const TBSONIterator& e) { EXPECT_EQ(e.Int64(), 0x0000000500000007); }},
        {"int64 past 53 bits", Elem(0x12, "k", Le64((1LL << 62) + 1)), TBSONType::Int64,
         Le64((1LL << 62) + 1),
         [](const TBSONIterator& e) { EXPECT_EQ(e.Int64(), (1LL << 62) + 1); }},
        {"decimal128", Elem(0x13, "k", std::string(16, '\x30')), TBSONType::Decimal128,
         std::string(16, '\x30'), nullptr},
        {"document", Elem(0x03, "k", Doc(Elem(0x10, "x", Le32(1)))), TBSONType::Document,
         Doc(Elem(0x10, "x", Le32(1))), nullptr},
        {"array", Elem(0x04, "k", Doc(Elem(0x10, "0", Le32(1)))), TBSONType::Array,
         Doc(Elem(0x10, "0", Le32(1))), nullptr},
    };
    for (const Case& c : cases) {
        // Bytes after the document are not the iterator's.
        Single single(Doc(c.element) + "trailing");
        const TBSONIterator& e = single.elements;
        EXPECT_EQ(e.Type(), c.type) << c.name;
        EXPECT_EQ(e.Key(), "k") << c.name;
        EXPECT_EQ(e.Value(), c.value) << c.name;
        // In every case the value starts at offset 7: after the 4-byte length, the type byte and
        // the key k with its zero.
        EXPECT_EQ(single.bytes.substr(e.ValueOffset(), c.value.size()), c.value) << c.name;
        if (c.check) c.check(e);
        EXPECT_FALSE(single.elements.Next()) << c.name;
        // Calling Next after the end keeps returning false rather than throwing.
        EXPECT_FALSE(single.elements.Next()) << c.name << " (after the end)";
    }
}

// Values of every kind the encoder writes, nested documents and arrays
// included, come back from the iterator as they were set.
TEST(BSONIteratorTest, WalksWhatTheEncoderWrote) {
    // 1 << 40 is 1099511627776, the number expected in the walk.
    IBSONDocumentPtr inner = BuildBSONDocument({"x", TVariant::Integer(VT_I8, 1LL << 40)});
    IBSONDocumentPtr document = NewBSONDocument();
    document->SetItem("text", TVariant("Krak\xC3\xB3w"));
    document->SetItem("int", TVariant(-3));
    // -9007199254740993 is -(2^53 + 1), which a double cannot hold exactly, so the expected text
    // shows the value stayed a 64-bit integer.
    document->SetItem("long", TVariant::Integer(VT_I8, -9007199254740993LL));
    // std::to_string prints a double with six decimals, hence 0.032500 in the expected lines.
    document->SetItem("double", TVariant(0.0325));
    // The walk expects date 43200000, which is 12 × 3,600,000: half a day in milliseconds.
    document->SetItem("date", TVariant::Date(25569.5));
    document->SetItem("bool", TVariant(true));
    document->SetItem("inner", TVariant(inner));
    // Array elements come back keyed by their index as text: 0, 1 and 2.
    document->SetItem("list", TVariant(TVariantArray(VT_VARIANT, {TVariant("a"), TVariant(2),
                                                                   TVariant(inner)})));
    const std::string bytes = SaveBSON(*document);

    std::vector<std::string> walked;
    // Each nested value pushes its opening line before its elements are walked and a closing brace
    // afterwards, so the flat list records the nesting.
    std::function<void(TBSONIterator&)> walk = [&](TBSONIterator& elements) {
        while (elements.Next()) {
            std::string line = std::string(elements.Key()) + "=";
            switch (elements.Type()) {
                case TBSONType::String:
                    line += elements.Text();
                    break;
                case TBSONType::Int32:
                    line += std::to_string(elements.Int32());
                    break;
                case TBSONType::Int64:
                    line += "long " + std::to_string(elements.Int64());
                    break;
                case TBSONType::DateTime:
                    line += "date " + std::to_string(elements.Int64());
                    break;
                case TBSONType::Double:
                    line += std::to_string(elements.Double());
                    break;
                case TBSONType::Boolean:
                    line += elements.Bool() ? "true" : "false";
                    break;
                case TBSONType::Document:
                case TBSONType::Array: {
                    walked.push_back(line + (elements.Type() == TBSONType::Array ? "[" : "{"));
                    // Embedded returns a separate iterator over the value's bytes; the outer
                    // iterator then moves on past them.
                    TBSONIterator embedded = elements.Embedded();
                    walk(embedded);
                    line = "}";
                    break;
                }
                default:
                    line += "?";
            }
            walked.push_back(line);
        }
    };
    TBSONIterator elements(bytes);
    walk(elements);
    EXPECT_EQ(walked, (std::vector<std::string>{
                          "text=Krak\xC3\xB3w", "int=-3", "long=long -9007199254740993",
                          "double=0.032500", "date=date 43200000", "bool=true", "inner={",
                          "x=long 1099511627776", "}", "list=[", "0=a", "1=2", "2={",
                          "x=long 1099511627776", "}", "}"}));
    // CheckBSON validates the whole document, nested parts included.
    EXPECT_NO_THROW(CheckBSON(bytes));
}

// A caller that keeps nothing of an embedded document passes it unread; its
// bytes are handed out whole, and what follows it is read as usual.
TEST(BSONIteratorTest, SkipsEmbeddedValuesItWasNotAskedToWalk) {
    // The embedded document holds a text that fails the UTF-8 check.
    const std::string embedded = Doc(Elem(0x02, "bad", Str("\xC3\x28")));
    const std::string bytes = Doc(Elem(0x03, "e", embedded) + Elem(0x04, "a", Doc("")) +
                                  Elem(0x10, "after", Le32(9)));
    TBSONIterator elements(bytes);
    ASSERT_TRUE(elements.Next());
    // Next passes the embedded document without checking its text, and Value hands out its bytes
    // whole.
    EXPECT_EQ(elements.Value(), embedded);
    ASSERT_TRUE(elements.Next());
    // An empty array is just the 5-byte empty document.
    EXPECT_EQ(elements.Value(), Doc(""));
    ASSERT_TRUE(elements.Next());
    EXPECT_EQ(elements.Key(), "after");
    EXPECT_EQ(elements.Int32(), 9);
    EXPECT_FALSE(elements.Next());
    // The whole check walks into it.
    EXPECT_EQ(MessageOf<EBSONException>([&] { CheckBSON(bytes); }),
              "BSON string is not valid UTF-8 at offset 00000004");
}

// A text's UTF-8 is checked when the text is asked for, never handed out
// unchecked; the walk itself passes it.
TEST(BSONIteratorTest, ChecksATextWhenItIsAskedFor) {
    // A text that fails the UTF-8 check is followed by an int32 that must still be reachable.
    const std::string bytes =
        Doc(Elem(0x02, "s", Str("\xED\xA0\x80")) + Elem(0x10, "n", Le32(1)));
    TBSONIterator elements(bytes);
    ASSERT_TRUE(elements.Next());
    EXPECT_EQ(MessageOf<EBSONException>([&] { elements.Text(); }),
              "BSON string is not valid UTF-8 at offset 00000004");
    // The raw Value is still handed out; only Text checks the encoding.
    EXPECT_EQ(elements.Value(), Str("\xED\xA0\x80"));
    ASSERT_TRUE(elements.Next());
    // The failed Text call does not stop the walk.
    EXPECT_EQ(elements.Int32(), 1);
}

// An embedded value whose length does not fit is refused when the walk
// passes it, walked or not.
TEST(BSONIteratorTest, RefusesPassingAnEmbeddedValueThatDoesNotFit) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"longer than its parent", Doc(Elem(0x03, "e", Le32(100) + std::string(1, '\0'))),
         "More BSON data than declared"},
        {"longer than the bytes", Le32(200) + Elem(0x03, "e", Le32(100) + std::string(1, '\0')),
         "Unexpected end of stream"},
        {"shorter than a document", Doc(Elem(0x03, "e", Le32(4) + std::string(1, '\0'))),
         "More BSON data than declared"},
        {"array shorter than an array", Doc(Elem(0x04, "a", Le32(-1) + std::string(1, '\0'))),
         "More BSON array data than declared at offset 00000004"},
        {"no terminator", Doc(Elem(0x03, "e", Le32(6) + "xx")), "Less BSON data than declared"},
    };
    for (const Case& c : cases) {
        TBSONIterator elements(c.bytes);
        // The first Next reads only the element's header, so it succeeds. The embedded length is
        // checked only when the walk passes the value or reads it.
        ASSERT_TRUE(elements.Next()) << c.name;
        // Passing the value with Next raises the case's message.
        EXPECT_EQ(MessageOf<EBSONException>([&] { elements.Next(); }), c.message) << c.name;
        // Asking for the Value afterwards raises the same message.
        EXPECT_EQ(MessageOf<EBSONException>([&] { elements.Value(); }), c.message) << c.name;
    }
}

TEST(BSONIteratorTest, RefusesReadingAValueAsAnotherType) {
    Single single(Doc(Elem(0x10, "n", Le32(1))));
    // Each typed getter, called on an int32, names the key and the kind it expected.
    const TBSONIterator& e = single.elements;
    EXPECT_EQ(MessageOf<EBSONException>([&] { e.Double(); }),
              "BSON element \"n\" is not a double");
    EXPECT_EQ(MessageOf<EBSONException>([&] { e.Int64(); }),
              "BSON element \"n\" is not a 64-bit integer");
    EXPECT_EQ(MessageOf<EBSONException>([&] { e.Text(); }), "BSON element \"n\" is not a text");
    EXPECT_EQ(MessageOf<EBSONException>([&] { e.Embedded(); }),
              "BSON element \"n\" is not a document or an array");
    EXPECT_EQ(MessageOf<EBSONException>([&] { e.Bool(); }), "BSON element \"n\" is not a boolean");
}

TEST(BSONIteratorTest, RefusesNestingPastTheLimitWhereLoadingDoes) {
    std::string allowed = Doc("");
    // Starting from one empty document and wrapping it kMaxBsonNesting - 1 times yields exactly
    // kMaxBsonNesting nested documents, the deepest the check accepts.
    for (int i = 1; i < kMaxBsonNesting; ++i) allowed = Doc(Elem(0x03, "d", allowed));
    EXPECT_NO_THROW(CheckBSON(allowed));
    // One more level goes past the limit; the check's message must match the one loading gives.
    std::string deeper = Doc(Elem(0x03, "a", allowed));
    EXPECT_EQ(MessageOf<EBSONException>([&] { CheckBSON(deeper); }),
              MessageOf<EBSONException>([&] { LoadBSON(*NewBSONDocument(), deeper); }));
}

// Whatever loading refuses the whole check refuses, with the same exception
// and message: the crafted cases and the corrupt files kept with the tests.
TEST(BSONIteratorTest, RefusesMalformedDocumentsAsLoadingDoes) {
    for (const test::Malformed& c : test::MalformedCases()) {
        // Each case records which exception loading raises, and the check must raise that same
        // kind.
        std::string message = c.invalidOperation
                                  ? MessageOf<EInvalidOperation>([&] { CheckBSON(c.bytes); })
                                  : MessageOf<EBSONException>([&] { CheckBSON(c.bytes); });
        EXPECT_EQ(message, c.message) << c.name;
    }
    std::vector<test::CorruptBSON> fixtures = test::CorruptFixtures();
    // At least one fixture must be found, or the loop below would check nothing.
    EXPECT_GT(fixtures.size(), 0u);
    for (const test::CorruptBSON& fixture : fixtures)
        EXPECT_EQ(MessageOf<EBSONException>([&] { CheckBSON(fixture.bytes); }), fixture.message)
            << fixture.file;
}

}  // namespace
}  // namespace quarlen
