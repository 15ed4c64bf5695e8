// Server key descriptions checked against OpenSSH's own ssh-keygen: the
// fingerprint and the size in bits shown when a key is asked about, for
// the key types a server may offer; the store's entry names; the question.
#include "oracle/ssh_server_key.h"

#include <gtest/gtest.h>

#include "support/ssh_peer.h"

namespace quarlen {
namespace {

struct KeyCase {
    const char* type;
    const char* bits;  // "" for the type's only size
};

class ServerKeyDescriptionTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ServerKeyDescriptionTest, FingerprintAndBitsAreThoseOfSshKeygen) {
    test::ScratchDir dir;
    std::filesystem::path file = dir / "key";
    std::string bits = GetParam().bits;
    std::string output;
    ASSERT_EQ(
        test::RunCommand("ssh-keygen -q -N '' -t " + std::string(GetParam().type) +
                             (bits.empty() ? "" : " -b " + bits) + " -f '" + file.string() + "'",
                         &output),
        0)
        << output;
    test::KeyListing expected = test::ListKey(file.string() + ".pub");
    ASSERT_FALSE(expected.fingerprint.empty());

    ssh_key key = nullptr;
    ASSERT_EQ(ssh_pki_import_pubkey_file((file.string() + ".pub").c_str(), &key), SSH_OK);
    EXPECT_EQ(SSHKeyFingerprint(key), expected.fingerprint);
    EXPECT_EQ(SSHKeyBits(key), expected.bits);
    ssh_key_free(key);
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, ServerKeyDescriptionTest,
                         ::testing::Values(KeyCase{"ed25519", ""}, KeyCase{"ecdsa", "256"},
                                           KeyCase{"ecdsa", "384"}, KeyCase{"ecdsa", "521"},
                                           KeyCase{"rsa", "1024"}, KeyCase{"rsa", "2047"}),
                         [](const auto& info) {
                             return std::string(info.param.type) + info.param.bits;
                         });

TEST(ServerKeyTest, StoreEntryNameCarriesAPortOtherThan22) {
    EXPECT_EQ(SSHServerKeyName("gate.example.com", 22), "gate.example.com");
    EXPECT_EQ(SSHServerKeyName("127.0.0.1", 2222), "[127.0.0.1]:2222");
}

TEST(ServerKeyTest, Question) {
    EXPECT_EQ(SSHServerKeyQuestion("SHA256:abc", 3072),
              "The authenticity of server can not be verified.\r\n"
              "Fingerprint for the key received from server: SHA256:abc.\r\n"
              "Key length: 3072 bits.\r\n"
              "Are you sure you want to continue connecting?");
}

}  // namespace
}  // namespace quarlen
