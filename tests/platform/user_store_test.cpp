/*
 * Checks the user store, which keeps typed values under backslash-separated key paths in one file
 * inside the scratch folder. Each test writes through the fixture's store and reads back, so later
 * expectations rely on what earlier calls in the same test wrote. A string never reads as an
 * integer and an integer never reads as a string. Key paths and value names match without letter
 * case. A new file is readable and writable by its owner only. Sub-keys list in creation order and
 * are deleted with their parent, and a missing file reads as empty and is not created by deletes.
 */
#include "platform/user_store.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace quarlen {
namespace {

namespace fs = std::filesystem;

class UserStoreTest : public ::testing::Test {
protected:
    test::ScratchDir scratch_;
    // Members are built in declaration order, so scratch_ exists before the store is built from a
    // path inside it. That path also holds a "sub" folder, which the store's first write has to
    // create.
    TUserStore store_{scratch_ / "sub" / "registry.ini"};
};

TEST_F(UserStoreTest, ValuesKeepTheirTypeAndTheirBlanks) {
    const std::string key = "Software\\Corvane\\Quarlen";
    // Leading and trailing blanks, quotes, an empty text, angle brackets, a colon tag and a
    // numeral must all come back byte for byte.
    const std::vector<std::string> texts{"plain",   "  padded  ", "\"quoted\"", "",
                                         "<angle>", "s:tagged",   "12"};
    for (size_t i = 0; i < texts.size(); ++i)
        store_.WriteString(key, "T" + std::to_string(i), texts[i]);
    store_.WriteInteger(key, "NotShowLaunch", 1);
    store_.WriteInteger(key, "Big", -5000000000LL);
    store_.WriteInteger(key, "Max", INT64_MAX);
    store_.WriteInteger(key, "Min", INT64_MIN);

    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], store_.ReadString(key, "T" + std::to_string(i)).value_or("<missing>"))
            << i;
        // A string value never reads as an integer, not even "12".
        EXPECT_FALSE(store_.ReadInteger(key, "T" + std::to_string(i)).has_value()) << i;
    }
    // Written as "NotShowLaunch", read as "notshowlaunch": value names match without letter case.
    EXPECT_EQ(1, store_.ReadInteger(key, "notshowlaunch").value_or(0));
    EXPECT_EQ(-5000000000LL, store_.ReadInteger(key, "Big").value_or(0));
    // The int64 extremes round-trip, as does a value past 32 bits.
    EXPECT_EQ(INT64_MAX, store_.ReadInteger(key, "Max").value_or(0));
    EXPECT_EQ(INT64_MIN, store_.ReadInteger(key, "Min").value_or(0));
    // The reverse also holds: an integer value gives no string.
    EXPECT_FALSE(store_.ReadString(key, "NotShowLaunch").has_value());
    EXPECT_FALSE(store_.ReadString(key, "Missing").has_value());
    EXPECT_FALSE(store_.ReadInteger("Software\\Missing", "Big").has_value());
}

TEST_F(UserStoreTest, ANewStoreIsPrivateToItsOwner) {
    store_.WriteString("Software\\Corvane\\OracleList\\scott@db", "Password", "enciphered");
    // The mode must be exactly 0600, after the first write and again after a later one.
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(store_.FileName()).permissions());
    store_.WriteString("Software\\Corvane\\OracleList\\scott@db", "User", "scott");
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(store_.FileName()).permissions());
}

TEST_F(UserStoreTest, SubKeysAreListedInCreationOrderAndDeletedWithTheirKey) {
    const std::string list = "Software\\Corvane\\OracleList";
    store_.WriteString(list + "\\scott@db:1521:ORCL", "User", "scott");
    store_.WriteString(list + "\\hr@db:1521:ORCL\\Extra", "A", "1");
    store_.WriteString(list + "\\hr@db:1521:ORCL", "User", "hr");
    // A key sharing the text prefix must not be listed or deleted with the list key.
    store_.WriteString(list + "2\\other", "User", "x");  // shares a prefix, is no sub-key
    store_.WriteString("Software\\Corvane\\MongoList\\m", "User", "m");
    store_.WriteString(list + "\\a]b@db", "User", "a]b");  // a user name may hold "]"

    // Only direct children are listed, so "Extra" is not. The hr key is listed second because its
    // "Extra" write created it before its own value was written.
    EXPECT_EQ((std::vector<std::string>{"scott@db:1521:ORCL", "hr@db:1521:ORCL", "a]b@db"}),
              store_.SubKeyNames(list));
    EXPECT_EQ("a]b", store_.ReadString(list + "\\a]b@db", "User").value_or("<missing>"));
    // The list key holds no value of its own but exists because its sub-keys do.
    EXPECT_TRUE(store_.KeyExists(list));  // only sub-keys hold values
    EXPECT_TRUE(store_.KeyExists("software\\corvane\\oraclelist\\SCOTT@DB:1521:ORCL"));
    EXPECT_EQ((std::vector<std::string>{"User"}), store_.ValueNames(list + "\\scott@db:1521:ORCL"));

    // Deleting a key removes every key beneath it, while the prefixed sibling and the other branch
    // stay.
    store_.DeleteKey(list);
    EXPECT_FALSE(store_.KeyExists(list));
    EXPECT_FALSE(store_.KeyExists(list + "\\hr@db:1521:ORCL\\Extra"));
    EXPECT_TRUE(store_.ValueExists(list + "2\\other", "User"));
    EXPECT_TRUE(store_.ValueExists("Software\\Corvane\\MongoList\\m", "User"));
}

TEST_F(UserStoreTest, DeleteValueRemovesOnlyThatValue) {
    const std::string key = "Software\\Corvane\\Quarlen\\SqlFileList";
    store_.WriteString(key, "0", "a.sql");
    store_.WriteString(key, "1", "b.sql");
    store_.DeleteValue(key, "0");
    EXPECT_FALSE(store_.ValueExists(key, "0"));
    EXPECT_EQ("b.sql", store_.ReadString(key, "1").value_or(""));
}

TEST_F(UserStoreTest, AMissingStoreReadsAsEmpty) {
    // With no file yet, lookups are empty, deletes do nothing, and nothing is written.
    EXPECT_FALSE(store_.KeyExists("Software"));
    EXPECT_TRUE(store_.SubKeyNames("Software").empty());
    store_.DeleteKey("Software");
    store_.DeleteValue("Software", "x");
    EXPECT_FALSE(fs::exists(store_.FileName()));
}

}  // namespace
}  // namespace quarlen
