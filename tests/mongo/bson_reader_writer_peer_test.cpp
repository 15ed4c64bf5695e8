// Cross-check of the codec with an independent one, pymongo's bson module
// (tests/support/bson_peer.py under Debian's python): what our writer
// produces must decode there to the expected types and values, and what
// pymongo encodes must load here to the same types and values.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <set>
#include <sstream>

#include "mongo/bson_document.h"
#include "platform/date_time.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

// Renders bytes as lowercase hex, two digits per byte with the high nibble first, so "ab" gives
// "6162". An empty input gives "-", which is how the expected lines mark an empty string or
// binary.
std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    if (bytes.empty()) return "-";
    std::string text;
    for (unsigned char c : bytes) {
        text.push_back(kDigits[c >> 4]);
        text.push_back(kDigits[c & 0xF]);
    }
    return text;
}

// Compares doubles by their exact bit pattern rather than a printed decimal. For example, 2.5 has
// the bits 0x4004000000000000, which gives "0000000000000440" in byte order.
std::string DoubleHex(double value) {
    char bytes[8];
    std::memcpy(bytes, &value, 8);  // the machine is little-endian, like BSON
    return Hex(std::string_view(bytes, 8));
}

// Builds one tab-separated line per value, in the form the peer prints: path, type name, then the
// value text.
std::string Line(const std::string& path, const std::string& type, const std::string& value) {
    return path + "\t" + type + "\t" + value + "\n";
}

// Builds dotted paths: an empty path with "a" gives "a", and "a" with "b" gives "a.b". Array items
// use their index as the key, as in "ints.0".
std::string Join(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

// The description of a loaded value in the peer's terms (see bson_peer.py).
void Describe(const std::string& path, const TVariant& value, std::string& out);

// Walks the document's keys in its own order and describes each one under the joined path.
// Describe calls back here for embedded documents, so nesting is handled by recursion.
void DescribeDocument(const std::string& path, const IBSONDocument& document, std::string& out) {
    document.ForEach([&](const std::string& key, const TVariant& value) {
        Describe(Join(path, key), value, out);
    });
}

// Sorts a string into the special forms the codec keeps as text, checked in order, with a plain
// string last. The ObjectId form is 36 characters: the 10-character prefix, 24 hex digits, then
// the closing quote and parenthesis. So substr(10, 24) takes exactly the digits.
void DescribeText(const std::string& path, std::string_view text, std::string& out) {
    if (text.size() == 36 && text.starts_with(kObjectIdPrefix)) {
        out += Line(path, "objectid", std::string(text.substr(10, 24)));
    } else if (text.starts_with(kBsonRegExPrefix)) {
        std::string_view rest = text.substr(kBsonRegExPrefix.size() + 1);
        std::size_t slash = rest.rfind('/');
        out += Line(path, "regex",
                    Hex(rest.substr(0, slash)) + "/" + std::string(rest.substr(slash + 1)));
    } else if (text.starts_with(kBsonJavaScriptPrefix)) {
        out += Line(path, "code", Hex(text.substr(kBsonJavaScriptPrefix.size())));
    } else if (text.size() == 38 && text.front() == '{' && text[9] == '-') {
        auto bytes = GuidToBytes(StringToGuid(text));
        out +=
            Line(path, "uuid",
                 Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    } else {
        out += Line(path, "string", Hex(text));
    }
}

void Describe(const std::string& path, const TVariant& value, std::string& out) {
    // VT_I4 and VT_I8 are both read through AsInt64 but keep separate type names, so a change of
    // width shows up as a mismatch.
    switch (value.Type()) {
        case VT_NULL:
            out += Line(path, "null", "-");
            return;
        case VT_BOOL:
            out += Line(path, "bool", value.AsBool() ? "true" : "false");
            return;
        case VT_I4:
            out += Line(path, "int32", std::to_string(value.AsInt64()));
            return;
        case VT_I8:
            out += Line(path, "int64", std::to_string(value.AsInt64()));
            return;
        case VT_R8:
            out += Line(path, "double", DoubleHex(value.AsDouble()));
            return;
        case VT_DATE:
            // Dates are held as a day count in a double, while the peer prints milliseconds since
            // the Unix epoch. So the 2021-04-23 10:20:30.123 case gives 1619173230123.
            out += Line(path, "date", std::to_string(DateTimeToUnixMs(value.AsDouble())));
            return;
        case VT_DECIMAL128:
            out += Line(path, "decimal", Decimal128Text(value.AsDecimal128()));
            return;
        case VT_BSTR:
            DescribeText(path, value.AsString(), out);
            return;
        // VT_UNKNOWN holds an embedded document: its key count comes first, then each of its items
        // under its path.
        case VT_UNKNOWN: {
            IBSONDocumentPtr document = value.AsDocument();
            ASSERT_NE(document, nullptr) << path;
            out += Line(path, "document", std::to_string(document->Count()));
            DescribeDocument(path, *document, out);
            return;
        }
        // Any kind not listed above falls through to the array check below.
        default:
            break;
    }
    ASSERT_TRUE(value.IsArray()) << path << " has kind " << VarTypeHex(value.Type());
    const TVariantArray& array = value.AsArray();
    // A byte array is a BSON binary, so it is described as one hex string rather than item by
    // item.
    if (array.IsBytes()) {
        out += Line(path, "binary", Hex(array.ByteData()));
        return;
    }
    // Other arrays give a count line, then each item under its zero-based index, whatever the
    // array's low bound.
    out += Line(path, "array", std::to_string(array.Count()));
    for (std::size_t i = 0; i < array.Count(); ++i)
        Describe(Join(path, std::to_string(i)), array.Items()[i], out);
}

// Splits the peer's output into the bodies of its "--- name" blocks.
std::vector<std::pair<std::string, std::string>> Blocks(const std::string& output) {
    // Lines before the first "--- " header belong to no block and are dropped. The header text
    // after "--- " names the block, and every following line up to the next header makes up its
    // body.
    std::vector<std::pair<std::string, std::string>> blocks;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("--- "))
            blocks.emplace_back(line.substr(4), "");
        else if (!blocks.empty())
            blocks.back().second += line + "\n";
    }
    return blocks;
}

class BsonPeerTest : public ::testing::Test {
protected:
    // Probes whether the system python can import bson. A nonzero exit skips each test of the
    // fixture instead of failing it.
    void SetUp() override {
        std::string output;
        if (test::RunCommand(std::string(QUARLEN_SYSTEM_PYTHON) + " -c 'import bson'", &output) !=
            0)
            GTEST_SKIP() << "Debian's python3-pymongo is not installed (" << output << ")";
    }

    // Runs the peer script in the given mode on one file. The path is single-quoted for the shell
    // and stderr is merged into the output, so a python traceback shows in the failure message. A
    // nonzero status is only recorded with EXPECT, so the output still comes back and the block
    // checks that follow fail too.
    std::string RunPeer(const std::string& mode, const std::filesystem::path& file) {
        std::string output;
        std::string command = std::string(QUARLEN_SYSTEM_PYTHON) + " " + QUARLEN_SOURCE_DIR +
                              "/tests/support/bson_peer.py " + mode + " '" + file.string() +
                              "' 2>&1";
        int status = test::RunCommand(command, &output);
        EXPECT_EQ(status, 0) << output;
        return output;
    }

    // Scratch directory for the files exchanged with the peer.
    test::ScratchDir scratch_;
};

// One document to write, together with the lines the peer must print for it.
struct WriterCase {
    const char* name;
    IBSONDocumentPtr document;
    std::string expected;
};

// Decimals read from texts as a numeric column gives them, and the text
// pymongo prints for each.
std::pair<IBSONDocumentPtr, std::string> DecimalCases() {
    // Each pair holds the text given to ParseDecimal128 and the text pymongo prints for it; "-.25"
    // comes back as "-0.25" and "0.0000001" as "1E-7".
    const std::pair<const char*, const char*> cases[] = {
        {"123456789012345678901234567890", "123456789012345678901234567890"},
        {"12345678901234567890.1234567891", "12345678901234567890.1234567891"},
        {"-.25", "-0.25"},
        {"12.10", "12.10"},
        {"1.5E+40", "1.5E+40"},
        {"0.0000001", "1E-7"},
        {"1000", "1000"},
        {"1e3", "1E+3"},
        {"-0", "-0"},
        // 41 digits: the trailing zeros past 34 move into the exponent.
        {"10000000000000000000000000000000000000000", "1.000000000000000000000000000000000E+40"},
        {"9999999999999999999999999999999999E6111", "9.999999999999999999999999999999999E+6144"},
        {"NaN", "NaN"},
        {"-Infinity", "-Infinity"},
    };
    IBSONDocumentPtr document = NewBSONDocument();
    std::string expected;
    int index = 0;
    for (const auto& [text, printed] : cases) {
        // Keys d0, d1 and so on follow the case order, which is also the order of the expected
        // lines.
        std::string key = "d" + std::to_string(index++);
        std::optional<TDecimal128> decimal = ParseDecimal128(text);
        EXPECT_TRUE(decimal.has_value()) << text;
        // A failed parse still stores a default decimal, so the document keeps one key per
        // expected line and only the EXPECT above reports the failure.
        document->SetItem(key, TVariant(decimal.value_or(TDecimal128{})));
        expected += Line(key, "decimal", printed);
    }
    return {document, expected};
}

std::vector<WriterCase> WriterCases() {
    const std::string regexPrefix(kBsonRegExPrefix);
    const std::string jsPrefix(kBsonJavaScriptPrefix);
    const double when = EncodeDateTime({2021, 4, 23, 10, 20, 30, 123});
    const double old = EncodeDateTime({1950, 6, 1, 8, 0, 0, 0});
    // BuildBSONDocument takes a flat list of key, value, key, value. In the "nested" case, a "["
    // value opens an embedded document and "]" closes it, as the expected lines show.
    auto doc = [](std::vector<TVariant> items) { return BuildBSONDocument(items); };
    // Builds a typed array of the given element kind, with an optional low bound.
    auto array = [](VARTYPE kind, std::vector<TVariant> items, int low = 0) {
        return TVariant(TVariantArray(kind, std::move(items), low));
    };
    // The "null" key of "scalars" has no expected line, because a plain null at the top level is
    // not written. I2 and UI1 come out as int32, R4 and currency as double, and a UI4 past the
    // int32 range as int64.
    return {
        {"scalars", doc({"i4",    1,
                         "i8",    TVariant(9007199254740993LL),
                         "r8",    2.5,
                         "text",  "gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80",
                         "empty", "",
                         "yes",   true,
                         "no",    false,
                         "date",  TVariant::Date(when),
                         "old",   TVariant::Date(old),
                         "null",  TVariant::Null(),
                         "i2",    TVariant::Integer(VT_I2, -3),
                         "ui1",   TVariant::Integer(VT_UI1, 200),
                         "r4",    TVariant::Single(0.5f),
                         "cy",    TVariant::Currency(1.25),
                         "ui4",   TVariant::Integer(VT_UI4, 4000000000LL)}),
         Line("i4", "int32", "1") + Line("i8", "int64", "9007199254740993") +
             Line("r8", "double", DoubleHex(2.5)) +
             Line("text", "string", Hex("gr\xC3\xBC\xC3\x9F \xF0\x9F\x98\x80")) +
             Line("empty", "string", "-") + Line("yes", "bool", "true") +
             Line("no", "bool", "false") + Line("date", "date", "1619173230123") +
             Line("old", "date", "-618076800000") + Line("i2", "int32", "-3") +
             Line("ui1", "int32", "200") + Line("r4", "double", DoubleHex(0.5)) +
             Line("cy", "double", DoubleHex(1.25)) + Line("ui4", "int64", "4000000000")},
        {"special",
         doc({"oid", "ObjectID(\"5F1A2B3C4D5E6F7081920A1B\")", "re", regexPrefix + "/^http://a/im",
              "js", jsPrefix + "x = 1;", "guid", "{00112233-4455-6677-8899-AABBCCDDEEFF}", "bytes",
              TVariant(TVariantArray::Bytes(std::string("\0\1\xFF", 3)))}),
         Line("oid", "objectid", "5f1a2b3c4d5e6f7081920a1b") +
             Line("re", "regex", Hex("^http://a") + "/im") + Line("js", "code", Hex("x = 1;")) +
             Line("guid", "uuid", "33221100554477668899aabbccddeeff") +
             Line("bytes", "binary", "0001ff")},
        {"nested", doc({"a", "[", "b", "[", "c", 1, "]", "x", "y", "]", "after", 2}),
         Line("a", "document", "2") + Line("a.b", "document", "1") + Line("a.b.c", "int32", "1") +
             Line("a.x", "string", Hex("y")) + Line("after", "int32", "2")},
        {"arrays", doc({"ints",     array(VT_I4, {1, 2}),
                        "mixed",    array(VT_VARIANT, {1, "a", TVariant::Null(), doc({"k", 1})}),
                        "strs",     array(VT_BSTR, {"a"}),
                        "dbls",     array(VT_R8, {1.5}),
                        "bools",    array(VT_BOOL, {true}),
                        "dates",    array(VT_DATE, {TVariant::Date(when)}),
                        "docs",     array(VT_UNKNOWN, {doc({"k", 2})}),
                        "nested",   array(VT_VARIANT, {array(VT_I4, {3}), array(VT_VARIANT, {})}),
                        "empty",    array(VT_VARIANT, {}),
                        "binaries", array(VT_VARIANT, {TVariant(TVariantArray::Bytes("ab"))}),
                        "lowBound", array(VT_I8, {TVariant(7LL)}, 1)}),
         Line("ints", "array", "2") + Line("ints.0", "int32", "1") + Line("ints.1", "int32", "2") +
             Line("mixed", "array", "4") + Line("mixed.0", "int32", "1") +
             Line("mixed.1", "string", Hex("a")) + Line("mixed.2", "null", "-") +
             Line("mixed.3", "document", "1") + Line("mixed.3.k", "int32", "1") +
             Line("strs", "array", "1") + Line("strs.0", "string", Hex("a")) +
             Line("dbls", "array", "1") + Line("dbls.0", "double", DoubleHex(1.5)) +
             Line("bools", "array", "1") + Line("bools.0", "bool", "true") +
             Line("dates", "array", "1") + Line("dates.0", "date", "1619173230123") +
             Line("docs", "array", "1") + Line("docs.0", "document", "1") +
             Line("docs.0.k", "int32", "2") + Line("nested", "array", "2") +
             Line("nested.0", "array", "1") + Line("nested.0.0", "int32", "3") +
             Line("nested.1", "array", "0") + Line("empty", "array", "0") +
             Line("binaries", "array", "1") + Line("binaries.0", "binary", Hex("ab")) +
             Line("lowBound", "array", "1") + Line("lowBound.0", "int64", "7")},
        {"decimals", DecimalCases().first, DecimalCases().second},
        {"empty", NewBSONDocument(), ""},
    };
}

TEST_F(BsonPeerTest, PymongoDecodesWhatWeWrite) {
    std::vector<WriterCase> cases = WriterCases();
    TMemoryStream stream;
    // All cases are written back to back into one stream and one file. The peer's blocks therefore
    // come in case order, and the count check below catches a document it could not split off.
    for (const WriterCase& c : cases) c.document->Save(stream, true);
    test::WriteFileBytes(scratch_ / "ours.bson", stream.Data());

    auto blocks = Blocks(RunPeer("describe", scratch_ / "ours.bson"));
    ASSERT_EQ(blocks.size(), cases.size());
    // Rewinds so the same bytes are loaded here one document at a time, with each Load moving past
    // one case.
    stream.Seek(0, TSeekOrigin::Begin);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(blocks[i].second, cases[i].expected) << cases[i].name << " as pymongo reads it";
        // Our own reader must see the same.
        auto loaded = NewBSONDocument();
        loaded->Load(stream);
        std::string ours;
        DescribeDocument("", *loaded, ours);
        EXPECT_EQ(ours, cases[i].expected) << cases[i].name << " as we read it back";
    }
}

TEST_F(BsonPeerTest, WeLoadWhatPymongoWrites) {
    // In encode mode the peer writes its documents to theirs.bson and prints one block of expected
    // lines for each, in the same order.
    auto blocks = Blocks(RunPeer("encode", scratch_ / "theirs.bson"));
    ASSERT_GE(blocks.size(), 5u);
    TMemoryStream stream(test::ReadFileBytes(scratch_ / "theirs.bson"));
    for (const auto& [name, expected] : blocks) {
        auto document = NewBSONDocument();
        document->Load(stream);
        std::string ours;
        DescribeDocument("", *document, ours);
        EXPECT_EQ(ours, expected) << name;
    }
    // Every byte of the file must have been consumed by the loads.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(BsonPeerTest, WhatPymongoWritesSavesBackByteForByte) {
    auto blocks = Blocks(RunPeer("encode", scratch_ / "theirs.bson"));
    std::string bytes = test::ReadFileBytes(scratch_ / "theirs.bson");
    TMemoryStream input(bytes);
    // The other cases hold what the value model folds on purpose: top-level
    // nulls are left out, timestamps come back as 64-bit integers, binary
    // subtypes 2, 3 and 6 as 0 and 4.
    const std::set<std::string> unchanged = {"dates",    "nested", "arrays",
                                             "decimals", "repeat", "empty"};
    for (const auto& [name, expected] : blocks) {
        // The offset taken before Load marks where this document's bytes begin in the file.
        std::uint64_t start = input.Position();
        auto document = NewBSONDocument();
        // Every document is loaded, even those not compared, so the stream reaches the next one.
        document->Load(input);
        if (unchanged.count(name) == 0) continue;
        std::string original = bytes.substr(start, input.Position() - start);
        // The bytes are compared as hex so a mismatch prints readable text.
        EXPECT_EQ(Hex(SaveBSON(*document)), Hex(original)) << name;
    }
}

}  // namespace
}  // namespace quarlen
