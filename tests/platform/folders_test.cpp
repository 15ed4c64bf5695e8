/*
 * Checks the folder helpers against the real file system and environment. It covers ForceFolder
 * building nested folders and the configuration, user data and documents folders chosen from XDG
 * variables or HOME. It also covers the refusal to choose any folder without HOME, and how the
 * program and application names are derived. Environment changes go through ScopedEnv, which puts
 * each variable back when its scope ends, so no test leaks a setting into the next. Failures are
 * pinned by exact message text, which quotes the path that could not be created.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/user_store.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; every caller here
    // passes a literal. The old value is read before the change so the destructor can restore it,
    // or unset it again if it was absent.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // Objects in one scope are destroyed in reverse order, so stacked ScopedEnv objects for one
    // variable unwind back to the first value.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(FoldersTest, ForceFolderCreatesParentsOrFailsNamingTheQuotedFolder) {
    test::ScratchDir scratch;
    fs::path nested = scratch / "a" / "b" / "c";
    ForceFolder(nested);
    EXPECT_TRUE(fs::is_directory(nested));
    ForceFolder(nested);  // existing: nothing to do

    test::WriteFileBytes(scratch / "file", "x");
    // A path below a regular file can never be created, which forces the failure branch.
    fs::path blocked = scratch / "file" / "sub";
    try {
        ForceFolder(blocked);
        FAIL() << "created a folder below a file";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Cannot create \"" + blocked.string() + "\"", e.what());
    }
}

TEST(FoldersTest, TheUserDataFolderIsQuarlenInTheConfigRoot) {
    test::ScratchDir scratch;
    {
        // With XDG_CONFIG_HOME set, that folder is the configuration root itself; UserDataFolder
        // appends Quarlen and creates it, and the user store's file lives inside.
        ScopedEnv config("XDG_CONFIG_HOME", (scratch / "cfg").string());
        EXPECT_EQ(scratch / "cfg" / "Quarlen", UserDataFolder());
        EXPECT_TRUE(fs::is_directory(scratch / "cfg" / "Quarlen"));
        EXPECT_EQ(scratch / "cfg" / "Quarlen" / "registry.ini", TUserStore::Current().FileName());
        EXPECT_EQ(scratch / "cfg" / "App", AppConfigFolder("App"));
    }
    {
        // With XDG_CONFIG_HOME removed the root falls back to HOME/.config, so Quarlen lands one
        // level deeper.
        ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
        ScopedEnv home("HOME", (scratch / "home").string());
        EXPECT_EQ(scratch / "home" / ".config" / "Quarlen", UserDataFolder());
    }
    test::WriteFileBytes(scratch / "blocked", "x");
    // A regular file given as the config root makes creating Quarlen below it impossible; this
    // ScopedEnv lasts to the end of the test.
    ScopedEnv config("XDG_CONFIG_HOME", (scratch / "blocked").string());
    try {
        UserDataFolder();
        FAIL() << "no failure when the folder cannot be created";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ("Cannot create \"" + (scratch / "blocked" / "Quarlen").string() + "\"", e.what());
    }
}

TEST(FoldersTest, TheDocumentsFolderComesFromTheEnvironmentElseHome) {
    test::ScratchDir scratch;
    {
        ScopedEnv docs("XDG_DOCUMENTS_DIR", (scratch / "docs").string());
        EXPECT_EQ(scratch / "docs", DocumentsFolder());
        EXPECT_EQ(scratch / "docs" / "Quarlen", DocumentsQuarlenFolder());
        EXPECT_TRUE(fs::is_directory(scratch / "docs" / "Quarlen"));
    }
    ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    ScopedEnv home("HOME", (scratch / "home").string());
    EXPECT_EQ(scratch / "home" / "Documents", DocumentsFolder());
}

// Without a home nothing falls back to a folder every user can write.
TEST(FoldersTest, WithoutHomeTheFoldersAreRefusedNotPutUnderTmp) {
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    // HOME is tried both unset and set to an empty string, and each must be refused with the same
    // message.
    for (const std::optional<std::string>& home : {std::optional<std::string>(), std::optional<std::string>("")}) {
        ScopedEnv unset("HOME", home);
        const std::string told =
            "HOME is not set: the program keeps its settings and files in the user's home "
            "folder and does not start without one (set HOME, in a crontab for example)";
        for (auto folder : {&ConfigRootFolder, &DocumentsFolder}) {
            try {
                folder();
                FAIL() << "a folder without HOME";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(told, e.what());
            }
        }
        EXPECT_THROW(RequireHomeFolder(), std::runtime_error);
    }
}

struct NameCase {
    const char* file;
    const char* name;
};

class ApplicationNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ApplicationNameTest, RemovesTheFirstDotExeCaseSensitively) {
    EXPECT_EQ(GetParam().name, ApplicationNameOf(GetParam().file));
}

// Only the first ".exe" is removed, wherever it stands, and only in lower case: "a.exeb" gives
// "ab", "my.exe.exe" keeps its second one, "APP.EXE" and "x.Exe" stay whole, and ".exe" alone
// leaves an empty name.
INSTANTIATE_TEST_SUITE_P(Names, ApplicationNameTest,
                         ::testing::Values(NameCase{"quarlen", "quarlen"},
                                           NameCase{"Quarlen.exe", "Quarlen"},
                                           NameCase{"APP.EXE", "APP.EXE"},
                                           NameCase{"x.Exe", "x.Exe"},
                                           NameCase{"my.exe.exe", "my.exe"},
                                           NameCase{"a.exeb", "ab"}, NameCase{".exe", ""}));

TEST(FoldersTest, TheProgramIsThisTestProgram) {
    // Holds only while the test binary is built as platform_tests; the name has no ".exe", so
    // ApplicationName equals it.
    EXPECT_EQ("platform_tests", ProgramPath().filename().string());
    EXPECT_EQ("platform_tests", ApplicationName());
}

}  // namespace
}  // namespace quarlen
