// The binary codec: exact bytes written for each kind of value, values read
// for each element type, and every refusal of malformed or unsupported data.
#include <gtest/gtest.h>

#include "mongo/bson_document.h"
#include "platform/date_time.h"
#include "support/bson_bytes.h"
#include "support/bson_malformed.h"
#include "support/error_text.h"

namespace quarlen {
namespace {

using test::MessageOf;

using test::Doc;
using test::Elem;
using test::F64;
using test::Le32;
using test::Le64;
using test::Str;

// Builds a document holding one key, so a test can check the bytes of a single element.
IBSONDocumentPtr One(std::string_view key, const TVariant& value) {
    auto doc = NewBSONDocument();
    doc->SetItem(key, value);
    return doc;
}

// Builds a document loaded from a whole byte string through LoadBSON.
IBSONDocumentPtr Loaded(std::string_view bytes) {
    auto doc = NewBSONDocument();
    LoadBSON(*doc, bytes);
    return doc;
}

// String copies of the special-text prefixes, so tests can append a pattern or a script with +.
const std::string kRegExPrefix(kBsonRegExPrefix);
const std::string kJsPrefix(kBsonJavaScriptPrefix);

TEST(BsonWriterTest, WritesEachKindAsItsElement) {
    // Each case names a variant and the one element it must become under key "k". The test wraps
    // that element with Doc and compares the whole document; an empty element means nothing is
    // written for the value.
    struct Case {
        const char* name;
        TVariant value;
        std::string element;
    };
    // These are the 16 bytes that both GUID cases below, upper and lower case alike, must be
    // written as, under binary subtype 4.
    const std::string guidBytes("\x33\x22\x11\x00\x55\x44\x77\x66\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF",
                                16);
    // Integers narrower than 32 bits widen to int32 (0x10). A UI4 stays int32 while it fits and
    // becomes int64 (0x12) past that range. Single and currency values are written as doubles. Day
    // counts become Unix milliseconds: day 25569 maps to 0, so 25569.5 gives half a day,
    // 43,200,000 ms.
    const Case cases[] = {
        {"I1", TVariant::Integer(VT_I1, -5), Elem(0x10, "k", Le32(-5))},
        {"UI1", TVariant::Integer(VT_UI1, 200), Elem(0x10, "k", Le32(200))},
        {"I2", TVariant::Integer(VT_I2, -300), Elem(0x10, "k", Le32(-300))},
        {"UI2", TVariant::Integer(VT_UI2, 65535), Elem(0x10, "k", Le32(65535))},
        {"I4", TVariant(-2147483647 - 1), Elem(0x10, "k", Le32(-2147483647 - 1))},
        {"UI4 small", TVariant::Integer(VT_UI4, 7), Elem(0x10, "k", Le32(7))},
        {"UI4 past int32", TVariant::Integer(VT_UI4, 4000000000LL),
         Elem(0x12, "k", Le64(4000000000LL))},
        {"I8", TVariant(-9000000000LL), Elem(0x12, "k", Le64(-9000000000LL))},
        {"R8", TVariant(2.5), Elem(0x01, "k", F64(2.5))},
        {"R4", TVariant::Single(0.1f), Elem(0x01, "k", F64(static_cast<double>(0.1f)))},
        {"CY", TVariant::Currency(12.3456), Elem(0x01, "k", F64(12.3456))},
        {"DATE noon 1970", TVariant::Date(25569.5), Elem(0x09, "k", Le64(43200000))},
        {"DATE 2021", TVariant::Date(EncodeDateTime({2021, 4, 23, 10, 20, 30, 123})),
         Elem(0x09, "k", Le64(1619173230123LL))},
        {"DATE 1950", TVariant::Date(18415.3333333333333), Elem(0x09, "k", Le64(-618076800000LL))},
        {"BOOL true", TVariant(true), Elem(0x08, "k", std::string(1, '\1'))},
        {"BOOL false", TVariant(false), Elem(0x08, "k", std::string(1, '\0'))},
        {"BSTR", TVariant("h\xC3\xA9llo"), Elem(0x02, "k", Str("h\xC3\xA9llo"))},
        {"BSTR empty", TVariant(""), Elem(0x02, "k", Str(""))},
        {"GUID", TVariant("{00112233-4455-6677-8899-AABBCCDDEEFF}"),
         Elem(0x05, "k", Le32(16) + std::string(1, '\4') + guidBytes)},
        {"GUID lower case", TVariant("{00112233-4455-6677-8899-aabbccddeeff}"),
         Elem(0x05, "k", Le32(16) + std::string(1, '\4') + guidBytes)},
        {"ObjectId", TVariant("ObjectID(\"5F1A2B3C4D5E6F7081920A1B\")"),
         Elem(0x07, "k", std::string("\x5F\x1A\x2B\x3C\x4D\x5E\x6F\x70\x81\x92\x0A\x1B", 12))},
        {"ObjectId bad digit stays text", TVariant("ObjectID(\"5F1A2B3C4D5E6F7081920A1G\")"),
         Elem(0x02, "k", Str("ObjectID(\"5F1A2B3C4D5E6F7081920A1G\")"))},
        {"ObjectId wrong length stays text", TVariant("ObjectID(\"5F1A\")"),
         Elem(0x02, "k", Str("ObjectID(\"5F1A\")"))},
        {"JavaScript", TVariant(kJsPrefix + "return 1;"), Elem(0x0D, "k", Str("return 1;"))},
        {"RegEx", TVariant(kRegExPrefix + "/^a.c$/im"),
         Elem(0x0B, "k", std::string("^a.c$\0im\0", 9))},
        {"RegEx with slash in pattern", TVariant(kRegExPrefix + "/^http://x/i"),
         Elem(0x0B, "k", std::string("^http://x\0i\0", 12))},
        {"RegEx without options", TVariant(kRegExPrefix + "/abc"),
         Elem(0x0B, "k", std::string("abc\0\0", 5))},
        {"null in a document", TVariant::Null(), ""},
        {"kept null in a document", TVariant::KeptNull(), Elem(0x0A, "k")},
        {"no object", TVariant(IObjectPtr()), ""},
        {"bytes", TVariant(TVariantArray::Bytes(std::string("\0\xFF", 2))),
         Elem(0x05, "k", Le32(2) + std::string("\0\0\xFF", 3))},
        {"embedded", TVariant(BuildBSONDocument({"x", 1})),
         Elem(0x03, "k", Doc(Elem(0x10, "x", Le32(1))))},
        {"embedded by dispatch", TVariant::Dispatch(BuildBSONDocument({"x", 1})),
         Elem(0x03, "k", Doc(Elem(0x10, "x", Le32(1))))},
        {"int array", TVariant(TVariantArray(VT_I4, {TVariant(1), TVariant(2)})),
         Elem(0x04, "k", Doc(Elem(0x10, "0", Le32(1)) + Elem(0x10, "1", Le32(2))))},
        {"array with low bound", TVariant(TVariantArray(VT_BSTR, {TVariant("a")}, 5)),
         Elem(0x04, "k", Doc(Elem(0x02, "0", Str("a"))))},
        {"nulls in an array",
         TVariant(
             TVariantArray(VT_VARIANT, {TVariant::Null(), TVariant(IObjectPtr()), TVariant(3)})),
         Elem(0x04, "k", Doc(Elem(0x0A, "0") + Elem(0x0A, "1") + Elem(0x10, "2", Le32(3))))},
        {"array of arrays",
         TVariant(TVariantArray(VT_VARIANT, {TVariant(TVariantArray(VT_VARIANT, {})),
                                             TVariant(TVariantArray(VT_I4, {TVariant(9)}))})),
         Elem(0x04, "k",
              Doc(Elem(0x04, "0", Doc("")) + Elem(0x04, "1", Doc(Elem(0x10, "0", Le32(9))))))},
    };
    // A plain null and an empty object pointer leave the document empty, while a kept null is
    // written as type 0x0A. Inside an array both are written as 0x0A, so the indices stay
    // consecutive. A low bound does not shift the keys, which always start at "0".
    for (const Case& c : cases) EXPECT_EQ(SaveBSON(*One("k", c.value)), Doc(c.element)) << c.name;
}

TEST(BsonWriterTest, NullAtTopLevelGivesTheEmptyDocument) {
    std::string bytes = SaveBSON(*One("a", TVariant::Null()));
    // These five bytes are the 32-bit length 5 and the terminating zero, with no element for the
    // null.
    EXPECT_EQ(bytes, std::string("\x05\0\0\0\0", 5));
}

// A kept null stays kept when copied or moved; a null set in place is a
// plain one, whatever the variant held before (a 1 among them).
TEST(BsonWriterTest, OnlyAKeptNullIsWrittenInADocument) {
    TVariant one(1);
    one.SetNull();
    TVariant kept = TVariant::KeptNull();
    TVariant copied = kept;
    TVariant moved = std::move(copied);
    EXPECT_FALSE(one.IsKeptNull());
    EXPECT_TRUE(moved.IsKeptNull() && moved.IsNull());
    EXPECT_EQ(SaveBSON(*One("k", one)), Doc(""));
    EXPECT_EQ(SaveBSON(*One("k", moved)), Doc(Elem(0x0A, "k")));
}

TEST(BsonWriterTest, RefusesValuesItCannotWrite) {
    // Each case holds a value the writer cannot encode, the exact message expected, and whether it
    // comes as EInvalidOperation instead of a runtime_error.
    struct Case {
        const char* name;
        TVariant value;
        std::string message;
        bool invalidOperation;
    };
    class Other : public IObject {};
    // Unsupported kinds are reported by their type number in four hex digits and by the key being
    // written. Inside an array the key is the item's index, "1" in that case. ToKeyValueArray
    // gives an array that the writer refuses as multi-dimensional.
    const Case cases[] = {
        {"empty", TVariant(), "Unsupported variant type 0000 \"k\"", false},
        {"UI8", TVariant::UInt64(1), "Unsupported variant type 0015 \"k\"", false},
        {"ERROR", TVariant::OfKind(VT_ERROR), "Unsupported variant type 000A \"k\"", false},
        {"DECIMAL", TVariant::OfKind(VT_DECIMAL), "Unsupported variant type 000E \"k\"", false},
        {"VARIANT alone", TVariant::OfKind(VT_VARIANT), "Unsupported variant type 000C \"k\"",
         false},
        {"by reference", TVariant::OfKind(VT_BYREF | VT_I4), "VarByRef: not implemented", true},
        {"two dimensions", NewBSONDocument()->ToKeyValueArray(),
         "VarArray: multi-dimensional arrays not supported", true},
        {"other object", TVariant(std::make_shared<Other>()),
         "No supported interface found on object \"k\"", false},
        {"empty inside an array", TVariant(TVariantArray(VT_VARIANT, {TVariant(1), TVariant()})),
         "Unsupported variant type 0000 \"1\"", false},
        {"GUID with a bad digit", TVariant("{0011223G-4455-6677-8899-AABBCCDDEEFF}"),
         "Invalid GUID text \"{0011223G-4455-6677-8899-AABBCCDDEEFF}\"", false},
        {"date out of range", TVariant::Date(1e300), "Invalid date value \"k\"", false},
        {"zero in a pattern", TVariant(kRegExPrefix + std::string("/a\0b/", 5)),
         "Zero character in BSON name or pattern \"k\"", false},
    };
    for (const Case& c : cases) {
        auto doc = One("k", c.value);
        std::string message = c.invalidOperation
                                  ? MessageOf<EInvalidOperation>([&] { SaveBSON(*doc); })
                                  : MessageOf<std::runtime_error>([&] { SaveBSON(*doc); });
        EXPECT_EQ(message, c.message) << c.name;
    }
    // A name with a zero byte fails wherever it is written; a null at the
    // top level is not written, so its name does not matter.
    const std::string zeroKey("a\0b", 3);
    // The zero-byte key is placed at each depth and each write path: inside an embedded document,
    // in a slot made again after Clear, and in a document inside an array.
    auto embedded = BuildBSONDocument({"ok", 1});
    embedded->SetItem(zeroKey, TVariant(1));
    auto refilled = One(zeroKey, TVariant(1));
    refilled->Clear();
    refilled->ItemRef(zeroKey).SetString("again");
    const struct {
        const char* name;
        IBSONDocumentPtr doc;
    } zeroNames[] = {
        {"top level", One(zeroKey, TVariant(1))},
        {"embedded", One("outer", TVariant(embedded))},
        {"refilled in place", refilled},
        {"in a document inside an array", One("list", TVariant(TVariantArray(VT_VARIANT, {TVariant(
                                                  BuildBSONDocument({zeroKey, TVariant(1)}))})))},
    };
    for (const auto& c : zeroNames)
        EXPECT_EQ(MessageOf<EBSONException>([&] { SaveBSON(*c.doc); }),
                  "Zero character in BSON name or pattern \"a\\0b\"")
            << c.name;
    EXPECT_EQ(SaveBSON(*One(zeroKey, TVariant::Null())), Doc(""));
}

// Documents appended one after another into one buffer, which grows many
// times on the way: every length, the nested ones too, is patched where its
// document ended up.
TEST(BsonWriterTest, LengthsArePatchedWhereverTheBufferGrew) {
    // The same inner document appears twice, once as a value and once inside an array, so each
    // saved document has nested lengths at two depths to patch.
    auto inner = BuildBSONDocument({"c", 2});
    auto doc = NewBSONDocument();
    doc->SetItem("a", TVariant(inner));
    doc->SetItem("b", TVariant(TVariantArray(VT_VARIANT, {TVariant(1), TVariant(inner)})));
    const std::string one = Doc(Elem(0x03, "a", Doc(Elem(0x10, "c", Le32(2)))) +
                                Elem(0x04, "b",
                                     Doc(Elem(0x10, "0", Le32(1)) +
                                         Elem(0x03, "1", Doc(Elem(0x10, "c", Le32(2)))))));
    // The "pre" bytes put each document at a nonzero offset, so a length patched at offset zero
    // would be caught.
    std::string out = "pre";
    std::string expected = "pre";
    for (int i = 0; i < 300; ++i) {
        // The string grows by one character each round, from 0 to 299, so the buffer must grow
        // many times over the appended documents.
        doc->SetItem("t", TVariant(std::string(static_cast<std::size_t>(i), 'x')));
        std::string t = Elem(0x02, "t", Str(std::string(static_cast<std::size_t>(i), 'x')));
        // one.substr(4, one.size() - 5) drops the 4-byte length and the final zero of the base
        // document. Doc can then wrap its elements together with the new "t" element under a fresh
        // length.
        expected += Doc(one.substr(4, one.size() - 5) + t);
        SaveBSON(*doc, out);
    }
    EXPECT_EQ(out, expected);
}

TEST(BsonWriterTest, AFailedSaveLeavesTheStreamAsItWas) {
    TMemoryStream stream;
    BuildBSONDocument({"a", 1})->Save(stream, true);
    std::string before = stream.Data();
    // The empty variant under "bad" comes after a valid element, so some bytes for "ok" come
    // before the failure.
    auto bad = BuildBSONDocument({"ok", 1, "bad", TVariant()});
    EXPECT_THROW(bad->Save(stream, true), EBSONException);
    // Neither the data nor the position may show any part of the failed document.
    EXPECT_EQ(stream.Data(), before);
    EXPECT_EQ(stream.Position(), before.size());
}

// A stream without a memory view, like a file or socket stream would be.
class PlainStream : public TStream {
public:
    // Read and Seek pass straight through to a memory stream. Write passes on at most writeLimit
    // bytes, so a limit below a document's size makes the write report fewer bytes than asked.
    explicit PlainStream(std::string bytes = {}, std::size_t writeLimit = SIZE_MAX)
        : inner_(std::move(bytes)), writeLimit_(writeLimit) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        return inner_.Read(buffer, count);
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        return inner_.Write(buffer, std::min(count, writeLimit_));
    }
    std::uint64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
        return inner_.Seek(offset, origin);
    }
    // Exposes the written bytes for comparison.
    const std::string& Data() const { return inner_.Data(); }

private:
    TMemoryStream inner_;
    std::size_t writeLimit_;
};

TEST(BsonWriterTest, SavesIntoAnyStreamAndReportsShortWrites) {
    PlainStream stream("pre");
    // Writing starts at the end, so the document must follow "pre" rather than overwrite it.
    stream.Seek(0, TSeekOrigin::End);
    BuildBSONDocument({"a", 1})->Save(stream, true);
    EXPECT_EQ(stream.Data(), "pre" + Doc(Elem(0x10, "a", Le32(1))));

    // A 3-byte limit is shorter than any document, which needs at least 5 bytes, so the save must
    // report the short write.
    PlainStream full({}, 3);
    EXPECT_EQ(MessageOf<EBSONException>([&] {
                  BuildBSONDocument({"a", 1})->Save(full, true);
              }),
              "Failed to write data to stream");
}

TEST(BsonWriterTest, RefusesNestingPastTheLimitInsteadOfOverflowingTheStack) {
    auto top = NewBSONDocument();
    IBSONDocumentPtr current = top;
    // Builds five levels past the limit, each embedded under key "d", with a value at the bottom.
    for (int i = 0; i < kMaxBsonNesting + 5; ++i) {
        auto next = NewBSONDocument();
        current->SetItem("d", TVariant(next));
        current = next;
    }
    current->SetItem("x", TVariant(1));
    // The message names the key at which the limit was crossed.
    EXPECT_EQ(MessageOf<EBSONException>([&] { SaveBSON(*top); }),
              "BSON nesting deeper than 200 levels \"d\"");
    // A document that holds itself is caught the same way.
    auto loop = NewBSONDocument();
    loop->SetItem("self", TVariant(loop));
    // A document that holds itself would otherwise recurse without end; the depth limit stops it
    // with the same exception.
    EXPECT_THROW(SaveBSON(*loop), EBSONException);
    loop->SetItem("self", TVariant::Null());  // break the cycle so the document is freed
}

TEST(BsonReaderTest, ReadsEachElementType) {
    const std::string guidBytes("\x33\x22\x11\x00\x55\x44\x77\x66\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF",
                                16);
    // Holds one element of each type the reader accepts, including binary subtypes 0, 2, 3, 4 and
    // 6, symbol 0x0E and timestamp 0x11.
    auto doc = Loaded(
        Doc(Elem(0x01, "double", F64(-0.5)) + Elem(0x02, "string", Str("gr\xC3\xBC\xC3\x9F")) +
            Elem(0x02, "emptyString", Str("")) +
            Elem(0x05, "bin0", Le32(3) + std::string("\0a\0b", 4)) +
            Elem(0x05, "bin2", Le32(5) + std::string("\2", 1) + Le32(1) + "z") +
            Elem(0x05, "bin6", Le32(0) + std::string("\6", 1)) +
            Elem(0x05, "uuid3", Le32(16) + "\3" + guidBytes) +
            Elem(0x05, "uuid4", Le32(16) + "\4" + guidBytes) +
            Elem(0x07, "oid", std::string("\x5F\x1A\x2B\x3C\x4D\x5E\x6F\x70\x81\x92\x0A\x1B", 12)) +
            Elem(0x08, "true", std::string(1, '\1')) + Elem(0x08, "false", std::string(1, '\0')) +
            Elem(0x09, "date", Le64(43200000)) + Elem(0x09, "before1970", Le64(-618076800000LL)) +
            Elem(0x0A, "null") + Elem(0x0B, "re", std::string("a/b\0mi\0", 7)) +
            Elem(0x0D, "js", Str("f()")) + Elem(0x0E, "symbol", Str("sym")) +
            Elem(0x10, "int", Le32(-7)) + Elem(0x11, "ts", Le64(0x0000000500000007)) +
            Elem(0x12, "long", Le64(1LL << 40))));
    EXPECT_EQ(doc->GetItem("double").Type(), VT_R8);
    EXPECT_EQ(doc->GetItem("double").AsDouble(), -0.5);
    EXPECT_EQ(doc->GetItem("string").AsString(), "gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(doc->GetItem("emptyString").AsString(), "");
    // Binary subtype 0 loads as a byte array of VT_UI1.
    EXPECT_EQ(doc->GetItem("bin0").Type(), VT_ARRAY | VT_UI1);
    EXPECT_EQ(doc->GetItem("bin0").AsArray().ByteData(), std::string("a\0b", 3));
    EXPECT_EQ(doc->GetItem("bin2").AsArray().ByteData(), Le32(1) + "z");  // as they are
    // Subtype 6 with length 0 gives an empty byte array, while bin2 keeps its inner length prefix
    // among its bytes.
    EXPECT_EQ(doc->GetItem("bin6").AsArray().Count(), 0u);
    // Subtypes 3 and 4 both load as the same braced GUID text.
    EXPECT_EQ(doc->GetItem("uuid3").AsString(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(doc->GetItem("uuid4").AsString(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    // ObjectIds load as text with lowercase hex digits.
    EXPECT_EQ(doc->GetItem("oid").AsString(), "ObjectID(\"5f1a2b3c4d5e6f7081920a1b\")");
    EXPECT_TRUE(doc->GetItem("true").AsBool());
    EXPECT_FALSE(doc->GetItem("false").AsBool());
    EXPECT_EQ(doc->GetItem("date").Type(), VT_DATE);
    // 43,200,000 ms after the epoch loads as day 25569.5.
    EXPECT_DOUBLE_EQ(doc->GetItem("date").AsDouble(), 25569.5);
    // 1950-06-01 08:00: before 1899-12-30 nothing changes, after it the day count is positive.
    EXPECT_NEAR(doc->GetItem("before1970").AsDouble(), 18415.0 + 8.0 / 24, 1e-9);
    // A null element stays as a key holding VT_NULL.
    EXPECT_EQ(doc->Find("null")->Type(), VT_NULL);
    // The regex loads as the prefix, a slash, the pattern, a slash, then the options. The slash
    // inside "a/b" can stay because the writer splits at the last slash.
    EXPECT_EQ(doc->GetItem("re").AsString(), kRegExPrefix + "/a/b/mi");
    EXPECT_EQ(doc->GetItem("js").AsString(), kJsPrefix + "f()");
    // A symbol loads as plain text, with no marker.
    EXPECT_EQ(doc->GetItem("symbol").AsString(), "sym");
    EXPECT_EQ(doc->GetItem("int").Type(), VT_I4);
    EXPECT_EQ(doc->GetItem("int").AsInt64(), -7);
    // A timestamp loads as a 64-bit integer holding all its bits, not as a date.
    EXPECT_EQ(doc->GetItem("ts").Type(), VT_I8);
    EXPECT_EQ(doc->GetItem("ts").AsInt64(), 0x0000000500000007);
    EXPECT_EQ(doc->GetItem("long").Type(), VT_I8);
    EXPECT_EQ(doc->GetItem("long").AsInt64(), 1LL << 40);
}

TEST(BsonReaderTest, SpecialTextFormsRoundTrip) {
    // Texts the writer encodes as special elements must load back as the very same text.
    const char* texts[] = {
        "{00000000-0000-0000-0000-000000000000}",
        "{12345678-9ABC-DEF0-1234-56789ABCDEF0}",
        "ObjectID(\"000000000000000000000000\")",
        "ObjectID(\"ffffffffffffffffffffffff\")",
    };
    for (const char* text : texts) {
        auto back = Loaded(SaveBSON(*One("k", TVariant(text))));
        EXPECT_EQ(back->GetItem("k").AsString(), text);
    }
    // Scripts and patterns that contain slashes, and an empty pattern with no options, keep their
    // exact text.
    std::string special[] = {kJsPrefix + "var a = '/';", kRegExPrefix + "/^http:\\/\\/a.b/i",
                             kRegExPrefix + "//"};
    for (const std::string& text : special) {
        auto back = Loaded(SaveBSON(*One("k", TVariant(text))));
        EXPECT_EQ(back->GetItem("k").AsString(), text);
    }
    auto upper = Loaded(SaveBSON(*One("k", TVariant("ObjectID(\"ABCDEF0123456789ABCDEF01\")"))));
    // The reader prints ObjectId digits in lowercase, so an uppercase text comes back changed.
    EXPECT_EQ(upper->GetItem("k").AsString(), "ObjectID(\"abcdef0123456789abcdef01\")");
}

TEST(BsonReaderTest, DatesSurviveTheRoundTripToTheMillisecond) {
    // Covers whole, fractional and negative day counts; 1/86400000 is exactly one millisecond
    // after day 0.
    const double days[] = {25569.0, 25569.5,           44309.430904201389, 0.0,
                           -1.25,   2958465.999988426, 1.0 / 86400000};
    for (double d : days) {
        auto back = Loaded(SaveBSON(*One("k", TVariant::Date(d))));
        // The tolerance is half a millisecond, expressed in days.
        EXPECT_NEAR(back->GetItem("k").AsDouble(), d, 0.5 / 86400000) << d;
    }
}

// Found by fuzzing: a datetime far outside any calendar cannot come back
// exactly through a day count; it loads, but saving refuses it instead of
// writing another value.
TEST(BsonReaderTest, DatesOutsideTheCalendarLoadButDoNotSave) {
    auto doc =
        Loaded(Doc(Elem(0x09, "far", Le64(static_cast<std::int64_t>(0xA8FFFFFF17C07C00ULL)))));
    EXPECT_EQ(doc->GetItem("far").Type(), VT_DATE);
    EXPECT_EQ(MessageOf<EBSONException>([&] { SaveBSON(*doc); }), "Invalid date value \"far\"");
    // Values near the accepted limits load and then save back to the same bytes, unlike the far
    // value above.
    const std::int64_t edges[] = {8'600'000'000'000'001LL, -8'600'000'000'000'001LL,
                                  -62135596800000LL, 253402300799999LL};
    for (std::int64_t ms : edges) {
        std::string bytes = Doc(Elem(0x09, "d", Le64(ms)));
        EXPECT_EQ(SaveBSON(*Loaded(bytes)), bytes) << ms;
    }
}

TEST(BsonReaderTest, ArraysTakeTheSharedElementKind) {
    struct Case {
        const char* name;
        std::string elements;
        VARTYPE kind;
    };
    // Arrays whose items all share the int32, double, string, boolean, date or document type get a
    // typed element kind. Int64 items, nested arrays, binaries, nulls, mixed items and the empty
    // array give VT_VARIANT.
    const Case cases[] = {
        {"int32", Elem(0x10, "0", Le32(1)) + Elem(0x10, "1", Le32(2)), VT_ARRAY | VT_I4},
        {"doubles", Elem(0x01, "0", F64(1)) + Elem(0x01, "1", F64(2)), VT_ARRAY | VT_R8},
        {"strings", Elem(0x02, "0", Str("a")), VT_ARRAY | VT_BSTR},
        {"booleans", Elem(0x08, "0", std::string(1, '\1')), VT_ARRAY | VT_BOOL},
        {"dates", Elem(0x09, "0", Le64(0)), VT_ARRAY | VT_DATE},
        {"documents", Elem(0x03, "0", Doc("")) + Elem(0x03, "1", Doc("")), VT_ARRAY | VT_UNKNOWN},
        {"mixed", Elem(0x10, "0", Le32(1)) + Elem(0x02, "1", Str("a")), VT_ARRAY | VT_VARIANT},
        {"empty", "", VT_ARRAY | VT_VARIANT},
        {"nulls", Elem(0x0A, "0") + Elem(0x0A, "1"), VT_ARRAY | VT_VARIANT},
        {"int64", Elem(0x12, "0", Le64(1)) + Elem(0x12, "1", Le64(2)), VT_ARRAY | VT_VARIANT},
        {"arrays", Elem(0x04, "0", Doc("")) + Elem(0x04, "1", Doc("")), VT_ARRAY | VT_VARIANT},
        {"binaries", Elem(0x05, "0", Le32(0) + std::string(1, '\0')), VT_ARRAY | VT_VARIANT},
    };
    for (const Case& c : cases) {
        auto doc = Loaded(Doc(Elem(0x04, "a", Doc(c.elements))));
        EXPECT_EQ(doc->GetItem("a").Type(), c.kind) << c.name;
    }
    auto doc =
        Loaded(Doc(Elem(0x04, "a", Doc(Elem(0x10, "0", Le32(1)) + Elem(0x02, "1", Str("x"))))));
    const TVariantArray& array = doc->GetItem("a").AsArray();
    // Loaded arrays start at index 0.
    EXPECT_EQ(array.LowBound(), 0);
    ASSERT_EQ(array.Count(), 2u);
    EXPECT_EQ(array.Items()[0].AsInt64(), 1);
    EXPECT_EQ(array.Items()[1].AsString(), "x");
}

TEST(BsonReaderTest, LoadsConsecutiveDocumentsFromOneStream) {
    std::string first = Doc(Elem(0x10, "a", Le32(1)));
    std::string second = Doc(Elem(0x10, "b", Le32(2)));
    // The same bytes, followed by a tail that is no document, go through a memory stream and
    // through a stream without a memory view.
    TMemoryStream memory(first + second + "tail");
    PlainStream plain(first + second + "tail");
    for (TStream* stream : {static_cast<TStream*>(&memory), static_cast<TStream*>(&plain)}) {
        auto doc = NewBSONDocument();
        doc->Load(*stream);
        // Load stops right after the document's own length, leaving the next document for the next
        // call.
        EXPECT_EQ(stream->Position(), first.size());
        EXPECT_EQ(doc->GetItem("a").AsInt64(), 1);
        doc->Load(*stream);
        EXPECT_EQ(stream->Position(), first.size() + second.size());
        // The second load replaces the content: only "b" remains, and "a" reads as null.
        EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"b"}));
        EXPECT_TRUE(doc->GetItem("a").IsNull());
    }
}

TEST(BsonReaderTest, RefusesMalformedDocumentsWithTheirMessage) {
    // Each malformed case is tried from a string and again through PlainStream, and both paths
    // must refuse it with the same message.
    for (const test::Malformed& c : test::MalformedCases()) {
        auto doc = NewBSONDocument();
        std::string message = c.invalidOperation
                                  ? MessageOf<EInvalidOperation>([&] { LoadBSON(*doc, c.bytes); })
                                  : MessageOf<EBSONException>([&] { LoadBSON(*doc, c.bytes); });
        EXPECT_EQ(message, c.message) << c.name;
        // The same bytes through a stream without a memory view.
        PlainStream stream(c.bytes);
        std::string plain = c.invalidOperation
                                ? MessageOf<EInvalidOperation>([&] { doc->Load(stream); })
                                : MessageOf<EBSONException>([&] { doc->Load(stream); });
        EXPECT_EQ(plain, c.message) << c.name << " (plain stream)";
    }
}

// A reload skips checking keys the document holds already, but only keys
// that were checked when their slot was made: one set by the program is
// checked when a load meets it.
TEST(BsonReaderTest, KeysOfAReloadAreValidUtf8WhateverTheDocumentHeld) {
    const std::string bad("\xC3\x28", 2);
    // The refusal offset 0x0B is 4 length bytes plus the 7-byte "a" element (type, "a" with its
    // zero, 4-byte int), which is where the bad key begins.
    const std::string withBadKey = Doc(Elem(0x10, "a", Le32(1)) + Elem(0x10, bad, Le32(2)));
    auto set = NewBSONDocument();
    set->SetItem("a", TVariant(0));
    set->SetItem(bad, TVariant(0));
    auto loaded = Loaded(Doc(Elem(0x10, "a", Le32(1))));
    // The same refusal must come whether the document already holds that key set by the program,
    // holds only "a" from a load, or is new.
    for (const IBSONDocumentPtr& doc : {set, loaded, NewBSONDocument()})
        EXPECT_EQ(MessageOf<EBSONException>([&] { LoadBSON(*doc, withBadKey); }),
                  "BSON key is not valid UTF-8 at offset 0000000B");
    // The failed loads do not stop the document from loading valid data afterwards.
    LoadBSON(*loaded, Doc(Elem(0x10, "a", Le32(5))));
    EXPECT_EQ(loaded->GetItem("a").AsInt64(), 5);
}

TEST(BsonReaderTest, RefusesNestingPastTheLimit) {
    std::string nested = Doc("");
    // Wraps an empty document kMaxBsonNesting times under key "0", alternating arrays and
    // documents. Counting the outer document, that is one level past the limit, and the refusal is
    // reported at offset 4, the outer document's first element.
    for (int i = 0; i < kMaxBsonNesting; ++i) nested = Doc(Elem(i % 2 ? 0x03 : 0x04, "0", nested));
    auto doc = NewBSONDocument();
    EXPECT_EQ(MessageOf<EBSONException>([&] { LoadBSON(*doc, nested); }),
              "BSON nesting deeper than 200 levels at offset 00000004");
    std::string allowed = Doc("");
    // One wrap fewer stays within the limit: it loads, and saves back the same bytes.
    for (int i = 1; i < kMaxBsonNesting; ++i) allowed = Doc(Elem(0x03, "d", allowed));
    EXPECT_NO_THROW(LoadBSON(*doc, allowed));
    EXPECT_EQ(SaveBSON(*doc), allowed);
}

// What a well-behaved server sends still loads: booleans 0 and 1, UTF-8 of
// every length, and an old-style binary whose inner length agrees (its bytes
// kept as they are, the inner length included).
TEST(BsonReaderTest, WellFormedBooleansTextsAndOldBinaryLoad) {
    auto doc = NewBSONDocument();
    // The outer binary length 7 is the 4-byte inner length plus the 3 data bytes, so the two
    // lengths agree.
    std::string oldBinary = Le32(3) + "xyz";
    LoadBSON(*doc, Doc(Elem(0x08, "t", std::string(1, '\x01')) +
                       Elem(0x08, "f", std::string(1, '\0')) +
                       Elem(0x02, "s", Str("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")) +
                       Elem(0x02, "k\xC3\xA9", Str("")) +
                       Elem(0x05, "b", Le32(7) + '\x02' + oldBinary)));
    EXPECT_TRUE(doc->GetItem("t").AsBool());
    EXPECT_FALSE(doc->GetItem("f").AsBool());
    EXPECT_EQ(doc->GetItem("s").AsString(), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(doc->GetItem("k\xC3\xA9").AsString(), "");
    EXPECT_EQ(doc->GetItem("b").AsArray().ByteData(), oldBinary);
}

// A reused document (what a cursor does) keeps the slot order of keys seen
// before, and loses keys it has not seen for a while: loading many documents
// of ever new keys leaves only the last document's keys.
TEST(BsonReaderTest, ReusedDocumentForgetsKeysOfLongAgo) {
    auto doc = NewBSONDocument();
    for (int i = 0; i < 5000; ++i) {
        std::string a = "a" + std::to_string(i);
        std::string b = "b" + std::to_string(i);
        doc->Clear();
        LoadBSON(*doc, Doc(Elem(0x10, a, Le32(i)) + Elem(0x10, "same", Le32(-i)) +
                           Elem(0x10, b, Le32(i))));
        // Keys seen before keep their place; new ones follow.
        std::vector<std::string> keys = {"same", a, b};
        // On the first load every key is new and keeps the order read. After that, "same" already
        // has a slot, so it comes first and the new keys follow.
        if (i == 0) keys = {a, "same", b};
        ASSERT_EQ(doc->Keys(), keys) << i;
        ASSERT_EQ(doc->GetItem(b).AsInt64(), i);
        // The previous round's "b" key reads as null after this load.
        ASSERT_TRUE(doc->GetItem("b" + std::to_string(i - 1)).IsNull()) << i;
    }
    // The first load's order for keys present in both loads stays.
    LoadBSON(*doc, Doc(Elem(0x10, "b4999", Le32(1)) + Elem(0x10, "same", Le32(2))));
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"same", "b4999"}));
}

TEST(BsonReaderTest, AFailedLoadKeepsWhatWasReadBefore) {
    auto doc = NewBSONDocument();
    // Type 0x06 after a valid "a" is refused, and that must not undo the key read before it.
    std::string bytes = Doc(Elem(0x10, "a", Le32(1)) + Elem(0x06, "bad"));
    EXPECT_THROW(LoadBSON(*doc, bytes), EBSONException);
    EXPECT_EQ(doc->GetItem("a").AsInt64(), 1);
}

// Crafted corrupt documents kept as files next to the tests, including inputs
// found by fuzzing; each must fail cleanly with its message.
TEST(BsonReaderTest, CorruptFixtureFilesFailCleanly) {
    std::vector<test::CorruptBSON> fixtures = test::CorruptFixtures();
    // At least one fixture must be found, so an empty or missing fixture set fails rather than
    // passing with no checks.
    EXPECT_GT(fixtures.size(), 0u);
    for (const test::CorruptBSON& fixture : fixtures) {
        auto doc = NewBSONDocument();
        EXPECT_EQ(MessageOf<std::runtime_error>([&] { LoadBSON(*doc, fixture.bytes); }),
                  fixture.message)
            << fixture.file;
    }
}

}  // namespace
}  // namespace quarlen
