// Digests and encodings against the published test vectors.
#include "mongo/crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace quarlen {
namespace {

// Shared by the digest and Base64 tables; in the Base64 test the hex field holds the expected
// Base64 text rather than hex digits.
struct DigestCase {
    std::string input;
    std::string hex;
};

TEST(CryptoDigest, Md5MatchesRfc1321Suite) {
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // Streaming the input into the failure message names the vector that failed; the empty-input
    // vector shows as a blank.
    for (const auto& c : cases) EXPECT_EQ(HexLower(Md5(c.input)), c.hex) << c.input;
}

TEST(CryptoDigest, Sha1MatchesFips180Examples) {
    EXPECT_EQ(HexLower(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HexLower(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
}

// HmacSha1 takes the key first and the message second; this vector's key is twenty bytes of 0x0b.
TEST(CryptoDigest, HmacSha1MatchesRfc2202) {
    EXPECT_EQ(HexLower(HmacSha1(std::string(20, '\x0b'), "Hi There")),
              "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(HexLower(HmacSha1("Jefe", "what do ya want for nothing?")),
              "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    // A key longer than the block size is hashed first.
    EXPECT_EQ(HexLower(HmacSha1(std::string(80, '\xaa'),
                                "Test Using Larger Than Block-Size Key - Hash Key First")),
              "aa4ae5e15272d00e95705637ce8a3b55ed402112");
}

// FIPS 180 examples and RFC 4231 test cases 1 and 2.
TEST(CryptoDigest, Sha256AndHmacSha256MatchPublishedVectors) {
    EXPECT_EQ(HexLower(Sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(HexLower(HmacSha256(std::string(20, '\x0b'), "Hi There")),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(HexLower(HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

// length is the number of derived bytes requested, so hex holds twice as many digits, e.g. 25
// bytes give 50 hex digits.
struct Pbkdf2Case {
    std::string password;
    std::string salt;
    unsigned iterations;
    std::size_t length;
    std::string hex;
};

// RFC 6070; its 16777216-iteration vector is left out to keep the suite fast.
TEST(CryptoDigest, Pbkdf2HmacSha1MatchesRfc6070) {
    // The last case builds both strings with explicit lengths so the embedded NUL bytes stay:
    // "pass\0word" keeps all nine bytes, while the bare literal would end at the NUL after four.
    const Pbkdf2Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    // The iteration count is printed on failure because the first three vectors share their
    // password and salt.
    for (const auto& c : cases)
        EXPECT_EQ(HexLower(Pbkdf2HmacSha1(c.password, c.salt, c.iterations, c.length)), c.hex)
            << c.iterations;
}

TEST(CryptoDigest, Base64MatchesRfc4648AndRoundTrips) {
    const DigestCase cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\x00", 3), "+/8A"},
    };
    // Every case is checked both ways, so the decoder must restore the exact bytes; the last case
    // keeps its trailing zero byte through the explicit length of 3 and produces both '+' and '/'.
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.input), c.hex);
        EXPECT_EQ(Base64Decode(c.hex), c.input) << c.hex;
    }
}

TEST(CryptoDigest, Base64RejectsMalformedText) {
    // Each text must throw std::runtime_error: a length that is not a multiple of four, a
    // character outside the alphabet, three padding signs, padding at the start or in the middle,
    // data after padding, and a trailing newline.
    for (const char* text : {"Zm9", "Zm9v!", "Z===", "=Zm9", "Zm=v", "Zg==Zg==", "Zm9v\n"})
        EXPECT_THROW(Base64Decode(text), std::runtime_error) << text;
}

TEST(CryptoDigest, HexUsesLowerCaseDigits) {
    // The explicit length keeps the leading zero byte; every byte becomes exactly two digits, so
    // 0x00 gives "00" and not "0".
    EXPECT_EQ(HexLower(std::string("\x00\xAB\x7f", 3)), "00ab7f");
}

TEST(CryptoDigest, RandomBytesDiffer) {
    std::string a = RandomBytes(24);
    std::string b = RandomBytes(24);
    EXPECT_EQ(a.size(), 24u);
    // Two separate 24-byte draws must differ, which catches output that never changes between
    // calls.
    EXPECT_NE(a, b);
}

}  // namespace
}  // namespace quarlen
