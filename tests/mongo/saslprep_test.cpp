// SASLprep of SCRAM-SHA-256 passwords: the examples of RFC 4013 section 3
// and one case for each mapping and check of the profile.
#include "mongo/saslprep.h"

#include <gtest/gtest.h>

#include <string>

#include "support/error_text.h"

namespace quarlen {
namespace {

// One password and the exact text SaslPrep must return for it; name labels a failing case.
struct PrepCase {
    const char* name;
    std::string input;
    std::string prepared;
};

// The cases cover mapping to nothing (soft hyphen, zero width joiner) and non-ASCII spaces
// becoming an ordinary space. They also cover NFKC compatibility forms, such as the fi ligature
// becoming "fi", and composition, so a decomposed e-acute equals the composed one. Letter case is
// kept, empty input stays empty, and right-to-left text passes when such characters stand both
// first and last.
TEST(SaslPrep, MapsAndNormalises) {
    const PrepCase cases[] = {
        {"soft hyphen maps to nothing", "I\xC2\xADX", "IX"},
        {"plain text unchanged", "user", "user"},
        {"case kept", "USER", "USER"},
        {"feminine ordinal to a (NFKC)", "\xC2\xAA", "a"},
        {"roman numeral nine to IX (NFKC)", "\xE2\x85\xA8", "IX"},
        {"no-break space to space", "pass\xC2\xA0word", "pass word"},
        {"ideographic space to space", "pass\xE3\x80\x80word", "pass word"},
        {"zero width joiner maps to nothing", "pa\xE2\x80\x8Dss", "pass"},
        {"fi ligature to two letters (NFKC)", "\xEF\xAC\x81le", "file"},
        {"composed and decomposed e-acute agree",
         "caf"
         "e\xCC\x81",
         "caf\xC3\xA9"},
        {"right-to-left text first and last",
         "\xD8\xA7"
         "1"
         "\xD8\xA8",
         "\xD8\xA7"
         "1"
         "\xD8\xA8"},
        {"empty stays empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SaslPrep(c.input), c.prepared) << c.name;
}

// A refused password and a fragment its message must contain, so wording around the fragment may
// change.
struct RefusedCase {
    const char* name;
    std::string input;
    const char* reason;  // a part of the message
};

// Prohibited code points report "prohibits", and bad bidirectional text reports "right-to-left".
// Undecodable bytes report "UTF-8", which covers both a surrogate encoded as UTF-8 and a string
// cut off after a lead byte.
TEST(SaslPrep, RefusesProhibitedAndBidiWithAClearMessage) {
    const RefusedCase cases[] = {
        {"ASCII control (C.2.1)", "pass\x07word", "prohibits"},
        {"DEL (C.2.1)", "pass\x7Fword", "prohibits"},
        {"private use (C.3)", "pass\xEE\x80\x80", "prohibits"},
        {"non-character (C.4)", "pass\xEF\xBF\xBF", "prohibits"},
        {"surrogate code point as UTF-8 (C.5)", "pass\xED\xA0\x80", "UTF-8"},
        {"left-to-right mark (C.8)", "pass\xE2\x80\x8E", "prohibits"},
        {"language tag (C.9)", "pass\xF3\xA0\x80\x81", "prohibits"},
        {"right-to-left then digit last (RFC 4013 example 7)",
         "\xD8\xA7"
         "1",
         "right-to-left"},
        {"right-to-left mixed with left-to-right",
         "\xD8\xA7"
         "a"
         "\xD8\xA8",
         "right-to-left"},
        {"broken UTF-8", "pass\xC3", "UTF-8"},
    };
    for (const auto& c : cases) {
        std::string message = test::MessageOf<ESaslPrepError>([&] { SaslPrep(c.input); });
        // Every refusal carries the common prefix as well as its own reason, and a failure prints
        // the whole message.
        EXPECT_NE(message.find("The password cannot be used with SCRAM-SHA-256: "),
                  std::string::npos)
            << c.name << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
}

}  // namespace
}  // namespace quarlen
