// The document object: slots in insertion order, lookups, visibility across
// reloads, Clear, the dirty flag, and the builder of literal documents.
#include "mongo/bson_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/bson_bytes.h"

namespace quarlen {
namespace {

using test::Doc;
using test::Elem;
using test::Le32;
using test::Str;

// Exercises the variant value type and the BSON document object through their public calls only.
// Variants are checked for kind, range, reading and copying. Documents are filled by SetItem,
// ItemRef, the literal builder or LoadBSON, then checked through Keys, GetItem, IsDirty and the
// saved bytes. The saved bytes are compared with bytes assembled by the Doc, Elem, Le32 and Str
// helpers, so each check pins the exact encoding. Order matters in several tests: Clear and
// reloads keep earlier key slots, so values set or loaded afterwards land in those slots rather
// than in their own order.
TEST(TVariantTest, KindsAreKeptApart) {
    struct Case {
        TVariant value;
        VARTYPE kind;
    };
    // Each case pairs a constructor or factory with the VARTYPE it must report. A long literal
    // reports VT_I8 just as long long does, and array kinds report VT_ARRAY OR-ed with the element
    // kind.
    const Case cases[] = {
        {TVariant(), VT_EMPTY},
        {TVariant::Null(), VT_NULL},
        {TVariant(7), VT_I4},
        {TVariant(7L), VT_I8},
        {TVariant(7LL), VT_I8},
        {TVariant::Integer(VT_I1, -7), VT_I1},
        {TVariant::Integer(VT_UI1, 200), VT_UI1},
        {TVariant::Integer(VT_I2, -300), VT_I2},
        {TVariant::Integer(VT_UI2, 60000), VT_UI2},
        {TVariant::Integer(VT_UI4, 4000000000), VT_UI4},
        {TVariant::UInt64(1), VT_UI8},
        {TVariant(1.5), VT_R8},
        {TVariant::Single(1.5f), VT_R4},
        {TVariant::Currency(1.5), VT_CY},
        {TVariant::Date(25569.5), VT_DATE},
        {TVariant("x"), VT_BSTR},
        {TVariant(true), VT_BOOL},
        {TVariant(NewBSONDocument()), VT_UNKNOWN},
        {TVariant::Dispatch(NewBSONDocument()), VT_DISPATCH},
        {TVariant(TVariantArray(VT_I4, {TVariant(1)})), VT_ARRAY | VT_I4},
        {TVariant(TVariantArray::Bytes("ab")), VT_ARRAY | VT_UI1},
    };
    // The hex text of the expected kind goes into the failure message, so a mismatch names its
    // case.
    for (const Case& c : cases) EXPECT_EQ(c.value.Type(), c.kind) << VarTypeHex(c.kind);
}

TEST(TVariantTest, IntegerKindsCheckTheirRange) {
    // The integer kinds check their bounds: 256 is one past the VT_UI1 maximum of 255, -129 is one
    // below the VT_I1 minimum of -128, and VT_UI4 takes no negatives.
    EXPECT_THROW(TVariant::Integer(VT_UI1, 256), std::out_of_range);
    EXPECT_THROW(TVariant::Integer(VT_I1, -129), std::out_of_range);
    EXPECT_THROW(TVariant::Integer(VT_UI4, -1), std::out_of_range);
    // A non-integer kind passed to Integer raises invalid_argument, a different error from a range
    // error.
    EXPECT_THROW(TVariant::Integer(VT_R8, 1), std::invalid_argument);
    // The VT_UI4 top value 4294967295 is accepted and reads back unchanged through AsInt64.
    EXPECT_EQ(TVariant::Integer(VT_UI4, 4294967295LL).AsInt64(), 4294967295LL);
}

TEST(TVariantTest, ReadingTheWrongKindThrows) {
    // Typed readers throw logic_error on a value of another kind.
    EXPECT_THROW(TVariant(1).AsString(), std::logic_error);
    EXPECT_THROW(TVariant("1").AsInt64(), std::logic_error);
    EXPECT_THROW(TVariant::Null().AsArray(), std::logic_error);
    // AsDocument is the exception: on a value that is not an object it answers nullptr instead of
    // throwing.
    EXPECT_EQ(TVariant("1").AsDocument(), nullptr);
    // A currency value keeps four decimals, so 1.23456 reads back as 1.2346.
    EXPECT_DOUBLE_EQ(TVariant::Currency(1.23456).AsDouble(), 1.2346);
}

TEST(TVariantTest, CopiesAreIndependentExceptForObjects) {
    IBSONDocumentPtr shared = NewBSONDocument();
    TVariant text("abc");
    TVariant copy = text;
    // Changing the copy's text leaves the source's text as it was.
    copy.SetString("xyz");
    EXPECT_EQ(text.AsString(), "abc");
    TVariant object(shared);
    TVariant objectCopy = object;
    // Copying an object variant yields the same document pointer; the document itself is shared.
    EXPECT_EQ(objectCopy.AsDocument(), shared);
    TVariant moved = std::move(copy);
    EXPECT_EQ(moved.AsString(), "xyz");
    // A moved-from variant is left empty.
    EXPECT_TRUE(copy.IsEmpty());
}

TEST(TVariantTest, TypedArraysRefuseElementsOfAnotherKind) {
    // An array typed VT_I4 throws invalid_argument when given a text element, while a VT_VARIANT
    // array accepts mixed kinds.
    EXPECT_THROW(TVariantArray(VT_I4, {TVariant(1), TVariant("a")}), std::invalid_argument);
    EXPECT_NO_THROW(TVariantArray(VT_VARIANT, {TVariant(1), TVariant("a")}));
    TVariantArray bytes(VT_UI1, {TVariant::Integer(VT_UI1, 1), TVariant::Integer(VT_UI1, 255)});
    // A VT_UI1 array exposes its elements as raw bytes, one byte per element, with 255 stored as
    // 0xFF.
    EXPECT_EQ(bytes.ByteData(), std::string("\x01\xFF", 2));
    EXPECT_EQ(bytes.Item(1).AsInt64(), 255);
}

TEST(TBSONDocumentTest, KeepsKeysInFirstInsertionOrder) {
    auto doc = NewBSONDocument();
    doc->SetItem("zeta", TVariant(1));
    doc->SetItem("alpha", TVariant(2));
    doc->SetItem("mid", TVariant(3));
    // Setting an existing key replaces its value, even with another kind, but keeps the key in its
    // first place.
    doc->SetItem("zeta", TVariant("again"));
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    EXPECT_EQ(doc->GetItem("zeta").AsString(), "again");
    EXPECT_EQ(doc->Count(), 3u);
    // A missing key reads as Null rather than Empty, and Find reports it with nullptr.
    EXPECT_TRUE(doc->GetItem("absent").IsNull());
    EXPECT_EQ(doc->Find("absent"), nullptr);
}

TEST(TBSONDocumentTest, KeysAreCaseSensitive) {
    auto doc = NewBSONDocument();
    doc->SetItem("Key", TVariant(1));
    doc->SetItem("key", TVariant(2));
    EXPECT_EQ(doc->GetItem("Key").AsInt64(), 1);
    EXPECT_EQ(doc->GetItem("key").AsInt64(), 2);
    // Lookups do no case folding, so the all-caps spelling finds nothing.
    EXPECT_TRUE(doc->GetItem("KEY").IsNull());
}

TEST(TBSONDocumentTest, FindsEveryKeyOfALargeShuffledDocument) {
    std::vector<std::string> keys;
    // 7919 ends in 919, which shares no factor with 1000, so i * 7919 % 1000 differs for every i
    // below 1000 and the loop gives 300 distinct keys. For example, i = 1 gives k919 and i = 2
    // gives k838.
    for (int i = 0; i < 300; ++i) keys.push_back("k" + std::to_string(i * 7919 % 1000));
    // The fixed seed keeps the shuffled order the same on every run.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(42));
    auto doc = NewBSONDocument();
    for (std::size_t i = 0; i < keys.size(); ++i)
        doc->SetItem(keys[i], TVariant(static_cast<int>(i)));
    // Keys must come back in the shuffled insertion order, not sorted.
    EXPECT_EQ(doc->Keys(), keys);
    // Alternate lookups so that the one-entry cache is missed as often as hit.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(doc->GetItem(keys[i]).AsInt64(), static_cast<std::int64_t>(i));
        EXPECT_EQ(doc->GetItem(keys[i]).AsInt64(), static_cast<std::int64_t>(i));
        // Appending x never matches an entry, since every key is k followed by digits only.
        EXPECT_TRUE(doc->GetItem(keys[i] + "x").IsNull());
    }
}

// Keys of every length up to past the word-wise comparison, each one also
// with a single byte changed at every position: all of them are told apart.
TEST(TBSONDocumentTest, TellsApartKeysThatDifferInOneByte) {
    std::vector<std::string> keys;
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string base;
        // The base of length n is the first n lowercase letters, so the longest base is 20
        // letters.
        for (std::size_t i = 0; i < length; ++i) base.push_back(static_cast<char>('a' + i));
        keys.push_back(base);
        for (std::size_t i = 0; i < length; ++i) {
            std::string changed = base;
            // Uppercase Z never occurs in a base, so each changed key differs from its base, and
            // from the other changed keys, at exactly that byte.
            changed[i] = 'Z';
            keys.push_back(changed);
        }
    }
    auto doc = NewBSONDocument();
    for (std::size_t i = 0; i < keys.size(); ++i)
        doc->SetItem(keys[i], TVariant(static_cast<int>(i)));
    // The 20 bases plus 1 + 2 + ... + 20 = 210 changed keys make 230 keys in all. A smaller count
    // means two keys were taken as one.
    ASSERT_EQ(doc->Count(), keys.size());
    // In order (each lookup next to the last one) and backwards (never next).
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(doc->GetItem(keys[i]).AsInt64(), static_cast<std::int64_t>(i)) << keys[i];
    for (std::size_t i = keys.size(); i-- > 0;)
        EXPECT_EQ(doc->GetItem(keys[i]).AsInt64(), static_cast<std::int64_t>(i)) << keys[i];
    // Neither the empty key nor a key one letter longer than the longest base is present.
    EXPECT_TRUE(doc->GetItem("").IsNull());
    EXPECT_TRUE(doc->GetItem("abcdefghijklmnopqrstu").IsNull());
}

// Values set in place land under their keys whatever the order they come
// in, keep the document's order, and save as SetItem's values do.
TEST(TBSONDocumentTest, ValuesSetInPlaceSaveAsCopiedValuesDo) {
    auto copied = NewBSONDocument();
    copied->SetItem("name", TVariant("a text longer than a short string's own room"));
    copied->SetItem("n", TVariant(7LL));
    copied->SetItem("x", TVariant(2.5));
    copied->SetItem("none", TVariant::Null());
    // The expected bytes come from the SetItem path, which the in-place writes must match byte for
    // byte.
    const std::string expected = SaveBSON(*copied);

    auto doc = NewBSONDocument();
    const std::vector<std::vector<std::string>> orders = {
        {"name", "n", "x", "none"}, {"none", "x", "n", "name"}, {"x", "name", "none", "n"}};
    for (const auto& order : orders) {
        // Clear keeps the keys from the first round, so later rounds write into the existing slots
        // and Keys stays in the first round's order.
        doc->Clear();
        for (const std::string& key : order) {
            // ItemRef hands back the key's slot, adding it at the end when the key is absent, and
            // the value is written through that reference.
            TVariant& value = doc->ItemRef(key);
            if (key == "name") value.SetString("a text longer than a short string's own room");
            if (key == "n") value.SetInteger(VT_I8, 7);
            if (key == "x") value.SetDouble(2.5);
            if (key == "none") value.SetNull();
        }
        // Clear leaves the document clean, so this dirty flag comes only from the writes through
        // ItemRef.
        EXPECT_TRUE(doc->IsDirty());
        EXPECT_EQ(doc->Keys(), orders[0]);
        // The round's first key is streamed into the message, so a failure names its round.
        EXPECT_EQ(SaveBSON(*doc), expected) << order[0];
    }
    // A key not seen before is appended after the existing keys.
    doc->ItemRef("added").SetBool(true);
    EXPECT_EQ(doc->Keys().back(), "added");
    EXPECT_TRUE(doc->GetItem("added").AsBool());
}

TEST(TBSONDocumentTest, KeyValueArrayListsVisibleEntriesInOrder) {
    auto doc = BuildBSONDocument({"insert", "coll", "ordered", true});
    // The result is a two-dimensional array with one row per visible entry: the key in column 0
    // and its value in column 1.
    TVariant pairs = doc->ToKeyValueArray();
    ASSERT_TRUE(pairs.IsArray());
    const TVariantArray& array = pairs.AsArray();
    ASSERT_EQ(array.DimCount(), 2u);
    // Two entries give two rows, and each row has two columns.
    EXPECT_EQ(array.Bound(0).count, 2);
    EXPECT_EQ(array.Bound(1).count, 2);
    EXPECT_EQ(array.At(0, 0).AsString(), "insert");
    EXPECT_EQ(array.At(0, 1).AsString(), "coll");
    EXPECT_EQ(array.At(1, 0).AsString(), "ordered");
    EXPECT_TRUE(array.At(1, 1).AsBool());
}

TEST(TBSONDocumentTest, ClearEmptiesValuesKeepsKeysAndEmbeddedDocuments) {
    auto inner = BuildBSONDocument({"x", 1});
    auto doc = NewBSONDocument();
    doc->SetItem("a", TVariant(5));
    doc->SetItem("sub", TVariant(inner));
    // Clear sets every plain value to empty and keeps each embedded document object, clearing that
    // object in turn. It also leaves the document clean.
    doc->Clear();
    EXPECT_FALSE(doc->IsDirty());
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"a", "sub"}));
    EXPECT_TRUE(doc->GetItem("a").IsEmpty());
    EXPECT_EQ(doc->GetItem("sub").AsDocument(), inner);
    EXPECT_TRUE(inner->GetItem("x").IsEmpty());
    // A key left empty cannot be saved.
    try {
        SaveBSON(*doc);
        FAIL() << "saved an empty value";
    } catch (const EBSONException& e) {
        // The message gives the VARTYPE in four hex digits (0000 is VT_EMPTY) followed by the key.
        EXPECT_STREQ(e.what(), "Unsupported variant type 0000 \"a\"");
    }
    doc->SetItem("a", TVariant(6));
    inner->SetItem("x", TVariant(7));
    // 0x10 is the BSON int32 type and 0x03 the embedded-document type. sub is saved from the same
    // inner object, which now holds 7.
    EXPECT_EQ(SaveBSON(*doc),
              Doc(Elem(0x10, "a", Le32(6)) + Elem(0x03, "sub", Doc(Elem(0x10, "x", Le32(7))))));
}

TEST(TBSONDocumentTest, DirtyFlagFollowsSetSaveAndLoad) {
    auto doc = NewBSONDocument();
    EXPECT_FALSE(doc->IsDirty());
    doc->SetItem("a", TVariant(1));
    EXPECT_TRUE(doc->IsDirty());
    TMemoryStream stream;
    // Save with false leaves the dirty flag set; Save with true clears it.
    doc->Save(stream, false);
    EXPECT_TRUE(doc->IsDirty());
    doc->Save(stream, true);
    EXPECT_FALSE(doc->IsDirty());
    doc->SetItem("a", TVariant(2));
    // Loading replaces the content and leaves the document clean, even though it was dirty just
    // before.
    LoadBSON(*doc, Doc(Elem(0x10, "b", Le32(1))));
    EXPECT_FALSE(doc->IsDirty());
}

TEST(TBSONDocumentTest, SaveWithClearDirtyAlsoCleansEmbeddedDocuments) {
    auto inner = BuildBSONDocument({"x", 1});
    auto doc = BuildBSONDocument({"sub", inner});
    // Without clearing, the inner document stays dirty after its parent is saved; with clearing,
    // the flag is also reset in the embedded document.
    SaveBSON(*doc, false);
    EXPECT_TRUE(inner->IsDirty());
    SaveBSON(*doc, true);
    EXPECT_FALSE(inner->IsDirty());
}

TEST(TBSONDocumentTest, IdentityAndUnsupportedSizeQuery) {
    TBSONDocument doc;
    EXPECT_EQ(doc.GetClassID(), CLSID_BSONDocument);
    // The class and interface GUIDs are pinned in their braced text form.
    EXPECT_EQ(GuidToString(CLSID_BSONDocument), "{42534F4E-0000-0002-C000-000000000002}");
    EXPECT_EQ(GuidToString(IID_IBSONDocument), "{42534F4E-0000-0001-C000-000000000001}");
    try {
        // GetSizeMax raises EInvalidOperation, not a BSON error.
        doc.GetSizeMax();
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Not implemented");
    }
}

TEST(TBSONDocumentTest, ReloadKeepsFormerOrderHidesAbsentKeysAndReusesEmbeddedDocuments) {
    auto doc = NewBSONDocument();
    LoadBSON(*doc,
             Doc(Elem(0x10, "a", Le32(1)) + Elem(0x02, "b", Str("x")) +
                 Elem(0x03, "sub", Doc(Elem(0x10, "old", Le32(1)))) + Elem(0x10, "c", Le32(3))));
    // This is the embedded object from the first load, kept to check that the reload reuses it.
    IBSONDocumentPtr sub = doc->GetItem("sub").AsDocument();
    ASSERT_NE(sub, nullptr);

    // The second load lists c first, adds new, leaves out b and gives sub different content.
    LoadBSON(*doc,
             Doc(Elem(0x10, "c", Le32(30)) + Elem(0x10, "new", Le32(4)) +
                 Elem(0x03, "sub", Doc(Elem(0x10, "fresh", Le32(2)))) + Elem(0x10, "a", Le32(10))));
    // Keys seen before keep their former places, so c stays after sub. The new key goes at the
    // end, and b, absent from the load, is not listed.
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"a", "sub", "c", "new"}));
    // A hidden key reads as Null, like a key never set.
    EXPECT_TRUE(doc->GetItem("b").IsNull());
    EXPECT_EQ(doc->GetItem("a").AsInt64(), 10);
    // The same embedded object is reused, its old content replaced by the loaded content.
    EXPECT_EQ(doc->GetItem("sub").AsDocument(), sub);
    EXPECT_TRUE(sub->GetItem("old").IsNull());
    EXPECT_EQ(sub->GetItem("fresh").AsInt64(), 2);
    // Hidden keys are left out when saving, and come back when set again.
    EXPECT_EQ(SaveBSON(*doc),
              Doc(Elem(0x10, "a", Le32(10)) + Elem(0x03, "sub", Doc(Elem(0x10, "fresh", Le32(2)))) +
                  Elem(0x10, "c", Le32(30)) + Elem(0x10, "new", Le32(4))));
    // Setting a hidden key shows it again in its former slot between a and sub, not at the end.
    doc->SetItem("b", TVariant("back"));
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"a", "b", "sub", "c", "new"}));
}

TEST(TBSONDocumentTest, AnEmbeddedDocumentHiddenByAReloadIsStillReused) {
    auto doc = NewBSONDocument();
    LoadBSON(*doc, Doc(Elem(0x03, "sub", Doc(Elem(0x10, "x", Le32(1))))));
    IBSONDocumentPtr sub = doc->GetItem("sub").AsDocument();
    // A load without sub hides it. A later load that has sub again fills the same object, which
    // then holds only the newly loaded key.
    LoadBSON(*doc, Doc(Elem(0x10, "other", Le32(1))));
    EXPECT_TRUE(doc->GetItem("sub").IsNull());
    LoadBSON(*doc, Doc(Elem(0x03, "sub", Doc(Elem(0x10, "y", Le32(2))))));
    EXPECT_EQ(doc->GetItem("sub").AsDocument(), sub);
    EXPECT_EQ(sub->Keys(), (std::vector<std::string>{"y"}));
}

TEST(TBSONDocumentTest, RepeatedKeyKeepsFirstPlaceAndLastValue) {
    auto doc = NewBSONDocument();
    LoadBSON(*doc, Doc(Elem(0x10, "k", Le32(1)) + Elem(0x10, "m", Le32(2)) +
                       Elem(0x02, "k", Str("last"))));
    // The repeated k keeps the place of its first occurrence, before m, and takes the last value:
    // a text replacing the int32.
    EXPECT_EQ(doc->Keys(), (std::vector<std::string>{"k", "m"}));
    EXPECT_EQ(doc->GetItem("k").AsString(), "last");
}

TEST(BuildBSONDocumentTest, BuildsFlatAndEmbeddedDocuments) {
    // Items alternate key and value. A [ after a key opens an embedded document under that key,
    // and ] closes it.
    auto doc = BuildBSONDocument({"a", 1, "b", "[", "c", 2, "]", "d", "x"});
    EXPECT_EQ(SaveBSON(*doc),
              Doc(Elem(0x10, "a", Le32(1)) + Elem(0x03, "b", Doc(Elem(0x10, "c", Le32(2)))) +
                  Elem(0x02, "d", Str("x"))));
    // An array passed as a variant is a plain value, not a bracket, so documents holds the array
    // while writeConcern opens an embedded document.
    auto command =
        BuildBSONDocument({"insert", "rows", "documents",
                           TVariant(TVariantArray(VT_UNKNOWN, {TVariant(NewBSONDocument())})),
                           "writeConcern", "[", "w", 1, "]"});
    EXPECT_EQ(command->Keys(), (std::vector<std::string>{"insert", "documents", "writeConcern"}));
    EXPECT_EQ(command->GetItem("writeConcern").AsDocument()->GetItem("w").AsInt64(), 1);
}

TEST(BuildBSONDocumentTest, ReportsMalformedItemLists) {
    struct Case {
        std::vector<TVariant> items;
        const char* message;
    };
    // Indexes count items from 0. In the third case the [ at index 2 stands where a key is due; in
    // the fourth, the ] at index 2 has no open document to close.
    const Case cases[] = {
        {{"a"}, "BSON builder: last key is missing value"},
        {{"a", 1, "b"}, "BSON builder: last key is missing value"},
        {{"a", 1, "[", 2}, "BSON builder: embedded document needs key at index 2"},
        {{"a", 1, "]"}, "BSON builder: no embedded document to close at index 2"},
    };
    for (const Case& c : cases) {
        try {
            BuildBSONDocument(c.items);
            // This is reached only when the builder did not throw.
            ADD_FAILURE() << c.message;
        } catch (const EBSONException&) {
            // EBSONException is caught first, so a builder error must be some other runtime_error
            // to reach the message check below.
            ADD_FAILURE() << "builder errors are plain errors";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace quarlen
