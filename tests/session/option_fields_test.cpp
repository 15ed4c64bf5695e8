// The field tables of the option models: keys written in row order, keys
// left out when not set, missing keys giving the row's value, older key
// names, rows left out of comparing, parts written in their place, and the
// rows the logon sections use (passwords, time limits).
#include "session/option_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "session/logon_option.h"
#include "session/password_cipher.h"
#include "support/error_text.h"
#include "support/test_env.h"

namespace quarlen {
namespace {

using test::MessageOf;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Plain record that the field table maps onto the section "S"; each member exercises one kind of
// row.
struct TSample {
    std::string Name;
    int Count = 0;
    bool On = false;
    std::vector<std::string> Items;
    std::string Note;  // written only when set, not compared
    // -1 is the unset value: saving leaves Limit out for it and a missing key gives it back, while
    // 0 is written.
    int Limit = -1;
    std::string Password;
    // Decides on loading whether Password is deciphered.
    bool Enciphered = false;
    std::vector<std::string> PartLog;  // what the part row was asked to do
};

const TOptionFields<TSample>& SampleFields() {
    using T = TSample;
    // Built once and reused. Keys are written in this row order, and the Part row runs its own
    // load and save callbacks at its place, so PartKey lands between On and Items. Enciphered is
    // written as 1 even when the member is false, and Password is always written, empty when
    // blank.
    static const TOptionFields<T> fields{
        WrittenOnlyField<T>("Kind", [](const T&) { return std::string("Sample"); }),
        TextField("Name", &T::Name, "unnamed").AlsoReadFrom("OldName"),
        IntField("Count", &T::Count, 7),
        BoolField("On", &T::On, true),
        TOptionField<T>::Part(
            [](T& sample, const TIniFile&, const std::string& section) {
                sample.PartLog.push_back("load " + section);
            },
            [](const T&, TIniFile& ini, const std::string& section) {
                ini.WriteString(section, "PartKey", "part");
            }),
        BarListField("Items", &T::Items),
        TextField("Note", &T::Note)
            .WrittenWhen([](const T& sample) { return !sample.Note.empty(); })
            .NotCompared(),
        TimeoutField("Limit", &T::Limit),
        EncipheredFlagField("Enciphered", &T::Enciphered),
        PasswordField("Password", &T::Password, &T::Enciphered),
    };
    return fields;
}

class OptionFieldsTest : public ::testing::Test {
protected:
    // Removes the file first so the bytes show only what this one Save wrote.
    std::string Saved(const TSample& sample) {
        std::filesystem::remove(file_);
        TIniFile ini(file_);
        SampleFields().Save(sample, ini, "S");
        return ReadFileBytes(file_);
    }
    // Writes the given bytes, then loads into a default TSample, so keys absent from the text
    // receive the row's value.
    TSample Loaded(const std::string& bytes) {
        WriteFileBytes(file_, bytes);
        TSample sample;
        SampleFields().Load(sample, TIniFile(file_), "S");
        return sample;
    }

    test::ScratchDir scratch_;
    std::filesystem::path file_ = scratch_ / "sample.ini";
};

TEST_F(OptionFieldsTest, KeysAreWrittenInRowOrderAndUnsetOnesAreLeftOut) {
    TSample sample;
    sample.Name = "emp";
    sample.Count = 3;
    sample.Items = {"A", "B C"};
    // Note empty, Limit -1: both keys are left out, while Password= is still written, empty.
    EXPECT_EQ(Saved(sample),
              "[S]\r\nKind=Sample\r\nName=emp\r\nCount=3\r\nOn=0\r\nPartKey=part\r\n"
              "Items=A|B C\r\nEnciphered=1\r\nPassword=\r\n");

    // Now Note is written, Limit 0 is written as a real value, and the password appears
    // enciphered.
    sample.Note = "kept";
    sample.Limit = 0;
    sample.Password = "tiger";
    EXPECT_EQ(Saved(sample),
              "[S]\r\nKind=Sample\r\nName=emp\r\nCount=3\r\nOn=0\r\nPartKey=part\r\n"
              "Items=A|B C\r\nNote=kept\r\nLimit=0\r\nEnciphered=1\r\nPassword=" +
                  EncryptPassword("tiger") + "\r\n");
}

TEST_F(OptionFieldsTest, LoadingGivesTheRowValuesForMissingKeysAndReadsOlderNames) {
    struct Case {
        const char* file;
        const char* name;
    };
    // OldName is read only when Name is absent: a present Name wins even when empty or listed
    // after OldName.
    for (const Case& c : {Case{"[S]\r\n", "unnamed"}, Case{"[S]\r\nName=new\r\n", "new"},
                          Case{"[S]\r\nOldName=old\r\n", "old"},
                          Case{"[S]\r\nOldName=old\r\nName=new\r\n", "new"},
                          Case{"[S]\r\nName=\r\nOldName=old\r\n", ""}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Loaded(c.file).Name, c.name);
    }
    // An empty section gives every row's value (7, true, empty list, -1), and the part's load
    // callback still runs once with the section name.
    TSample missing = Loaded("[S]\r\n");
    EXPECT_EQ(missing.Count, 7);
    EXPECT_TRUE(missing.On);
    EXPECT_TRUE(missing.Items.empty());
    EXPECT_EQ(missing.Limit, -1);
    EXPECT_EQ(missing.PartLog, std::vector<std::string>{"load S"});
}

TEST_F(OptionFieldsTest, WhatIsSavedLoadsBackTheSame) {
    TSample sample;
    sample.Name = "emp";
    sample.Count = -4;
    sample.On = false;
    sample.Items = {"A", "B"};
    sample.Note = "n";
    sample.Limit = 86400;
    sample.Password = "pässword";
    // Same skips Note, so Note is checked directly; Enciphered comes back true because the flag is
    // always written as 1.
    TSample loaded = Loaded(Saved(sample));
    EXPECT_TRUE(SampleFields().Same(sample, loaded));
    EXPECT_EQ(loaded.Note, "n");
    EXPECT_EQ(loaded.Password, "pässword");
    EXPECT_TRUE(loaded.Enciphered);
}

// A password stored by hand, without the flag, is taken as it stands.
TEST_F(OptionFieldsTest, APasswordIsDecipheredOnlyWhenTheFlagSaysSo) {
    const std::string hex = EncryptPassword("tiger");
    EXPECT_EQ(Loaded("[S]\r\nEnciphered=1\r\nPassword=" + hex + "\r\n").Password, "tiger");
    // Without the flag the hex text is kept as the password.
    EXPECT_EQ(Loaded("[S]\r\nPassword=" + hex + "\r\n").Password, hex);
    EXPECT_EQ(Loaded("[S]\r\nEnciphered=0\r\nPassword=plain\r\n").Password, "plain");
}

TEST_F(OptionFieldsTest, ATimeLimitOutOfRangeIsRefusedNamingKeyAndSection) {
    // -1 is refused on loading although it is the unset value in memory; 86401 is one past the
    // limit, and a non-number is refused too, the message quoting the text as given.
    for (const char* text : {"-1", "86401", "ten"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(MessageOf([&] { Loaded(std::string("[S]\r\nLimit=") + text + "\r\n"); }),
                  std::string("Limit in section \"S\" must be a whole number of seconds from 0 "
                              "to 86400, not ") +
                      text);
    }
}

TEST_F(OptionFieldsTest, EachComparedRowMakesADifferenceAndTheOthersDoNot) {
    struct Change {
        const char* what;
        // Captureless lambdas convert to this plain function pointer.
        void (*apply)(TSample&);
        bool same;
    };
    const Change changes[] = {
        {"name", [](TSample& s) { s.Name = "other"; }, false},
        {"count", [](TSample& s) { s.Count = 8; }, false},
        {"on", [](TSample& s) { s.On = !s.On; }, false},
        {"items", [](TSample& s) { s.Items.push_back("x"); }, false},
        {"limit", [](TSample& s) { s.Limit = 5; }, false},
        {"password", [](TSample& s) { s.Password = "x"; }, false},
        {"enciphered flag (not compared)", [](TSample& s) { s.Enciphered = true; }, true},
        {"note (not compared)", [](TSample& s) { s.Note = "x"; }, true},
        {"part (not compared)", [](TSample& s) { s.PartLog.push_back("x"); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // Only other is changed from a default, so exactly one row differs per case.
        TSample one, other;
        change.apply(other);
        EXPECT_EQ(SampleFields().Same(one, other), change.same);
    }
}

TEST_F(OptionFieldsTest, TheDescriptionNamesTheWrittenKeys) {
    TSample sample;
    sample.Name = "emp";
    sample.Note = "n";
    // Keys appear in row order as Save would write them: Limit is absent because it is -1, and
    // Password has nothing after it.
    EXPECT_EQ(SampleFields().Describe(sample),
              "Kind: Sample, Name: emp, Count: 0, On: 0, Items: , Note: n, Enciphered: 1, "
              "Password: ");
}

}  // namespace
}  // namespace quarlen
