/*
 * Tests TRttiUtil's class registry. RegisterClass enters a TObject subclass under a qualified name
 * built from a short name. CreateByName builds a new instance for that exact name. CreateByNameAs
 * also checks the object's ClassName against the requested type. An unknown name is logged at
 * error level and raised as std::runtime_error.
 */
#include "base/rtti_util.h"

#include <gtest/gtest.h>

#include "support/session_fakes.h"

namespace quarlen {
namespace {

// A minimal TObject subclass; ClassName is all the registry needs to report the type.
class TRegistryProbe : public TObject {
public:
    std::string ClassName() const override { return "TRegistryProbe"; }
};

class TOtherProbe : public TObject {
public:
    std::string ClassName() const override { return "TOtherProbe"; }
};

// QualifiedName turns a short name N into "UN.TN", so an empty name gives "U.T".
TEST(ClassRegistryTest, QualifiedNamesFollowTheUnitRule) {
    EXPECT_EQ("UTableSourceOptions.TTableSourceOptions",
              TRttiUtil::QualifiedName("TableSourceOptions"));
    EXPECT_EQ("U.T", TRttiUtil::QualifiedName(""));
}

// Registering under "RegistryProbe" makes the class known as "URegistryProbe.TRegistryProbe".
TEST(ClassRegistryTest, CreatesARegisteredClassByItsQualifiedName) {
    TRttiUtil::RegisterClass<TRegistryProbe>("RegistryProbe");
    EXPECT_TRUE(TRttiUtil::IsRegistered("URegistryProbe.TRegistryProbe"));
    auto object = TRttiUtil::CreateByName("URegistryProbe.TRegistryProbe");
    ASSERT_TRUE(object);
    EXPECT_EQ("TRegistryProbe", object->ClassName());
    // Each call builds a new instance.
    EXPECT_NE(object.get(), TRttiUtil::CreateByName("URegistryProbe.TRegistryProbe").get());
}

TEST(ClassRegistryTest, AnUnknownNameIsLoggedAndRaised) {
    test::ScopedRecorder recorder;
    try {
        TRttiUtil::CreateByName("UNope.TNope");
        FAIL() << "created an unregistered class";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Can not find class type: UNope.TNope", e.what());
    }
    EXPECT_EQ((std::vector<std::string>{"[error]\tCan not find class type: UNope.TNope"}),
              recorder.Lines());
    // Names are exact: another letter case is another name.
    TRttiUtil::RegisterClass<TRegistryProbe>("RegistryProbe");
    EXPECT_THROW(TRttiUtil::CreateByName("uregistryprobe.tregistryprobe"), std::runtime_error);
}

TEST(ClassRegistryTest, TheTypedCreateChecksTheClass) {
    TRttiUtil::RegisterClass<TOtherProbe>("OtherProbe");
    try {
        TRttiUtil::CreateByNameAs<TRegistryProbe>("UOtherProbe.TOtherProbe", "TRegistryProbe");
        FAIL() << "no cast check";
    } catch (const std::runtime_error& e) {
        // The message names TObject as the source type, the requested name, and the ClassName of
        // the object actually built.
        EXPECT_STREQ("Cast Error: TObject to TRegistryProbe, Real type: TOtherProbe", e.what());
    }
    auto typed = TRttiUtil::CreateByNameAs<TOtherProbe>("UOtherProbe.TOtherProbe", "TOtherProbe");
    EXPECT_EQ("TOtherProbe", typed->ClassName());
}

}  // namespace
}  // namespace quarlen
