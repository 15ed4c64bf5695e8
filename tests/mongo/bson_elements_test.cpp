// The element walker on documents our encoder wrote and on corrupt bytes: it
// finds every element with its type, key and value, and refuses any length
// that does not fit.
#include "mongo/bson_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mongo/bson_document.h"
#include "support/bson_bytes.h"

namespace quarlen {
namespace {

using test::Doc;
using test::Elem;
using test::Le32;

// Checks ForEachBSONElement, which walks the elements of an encoded document from a given offset
// in a buffer. It hands each element to a callback as a view carrying the type, key, value and the
// value's offset. One test walks SaveBSON output placed behind a prefix. The other feeds corrupt
// byte strings and expects each one to raise EBSONException.
TEST(BSONElementsTest, WalksEveryElementOfAnEncodedDocument) {
    IBSONDocumentPtr nested = BuildBSONDocument({"x", 1});
    IBSONDocumentPtr document =
        BuildBSONDocument({"d", 1.5, "s", "text", "l", TVariant::Integer(VT_I8, 5), "b", true, "o",
                           TVariant(nested)});
    // The six-byte prefix is skipped by passing 6 as the start offset.
    std::string bytes = "prefix" + SaveBSON(*document);

    std::vector<std::string> keys;
    std::vector<TBSONType> types;
    ForEachBSONElement(bytes, 6, [&](const TBSONElementView& element) {
        keys.emplace_back(element.key);
        types.push_back(element.type);
        // Each value view must be the very bytes at valueOffset, which counts from the start of
        // the whole buffer rather than from the document.
        EXPECT_EQ(element.value,
                  std::string_view(bytes).substr(element.valueOffset, element.value.size()));
    });
    EXPECT_EQ((std::vector<std::string>{"d", "s", "l", "b", "o"}), keys);
    EXPECT_EQ((std::vector<TBSONType>{TBSONType::Double, TBSONType::String, TBSONType::Int64,
                                      TBSONType::Boolean, TBSONType::Document}),
              types);
}

TEST(BSONElementsTest, RefusesLengthsThatDoNotFit) {
    // valid is one int32 element in 12 bytes: 4 length bytes, the type byte, the key i with its
    // zero, 4 value bytes and the closing zero. Several cases splice its tail behind another
    // length.
    const std::string valid = Doc(Elem(0x10, "i", Le32(7)));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"too short for a length", std::string("\x05\x00", 2)},
        {"declared past the end", Le32(64) + valid.substr(4)},
        {"declared below the minimum", Le32(4) + valid.substr(4)},
        {"value past the declared end", Doc(Elem(0x12, "i", Le32(7)))},
        {"unknown element type", Doc(Elem(0x42, "k", ""))},
        {"negative string length", Doc(Elem(0x02, "s", Le32(-3)))},
        {"key without terminator", Le32(8) + std::string("\x10"
                                                         "abc",
                                                         4)},
        {"no closing zero", valid.substr(0, valid.size() - 1) + "x"},
    };
    for (const Case& c : cases) {
        // The callback does nothing; the test only checks whether the walk throws.
        EXPECT_THROW(ForEachBSONElement(c.bytes, 0, [](const TBSONElementView&) {}), EBSONException)
            << c.what;
    }
}

}  // namespace
}  // namespace quarlen
