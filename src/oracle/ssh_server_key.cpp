/*
 * Checks a freshly connected SSH server's key against the known_hosts store and, for a key not
 * stored yet, asks through the installed confirmation callback before adding it.
 * VerifySSHServerKey fetches the key and acts on libssh's known-hosts verdict, and AskAndStore
 * builds the fingerprint and key size shown to the user. For RSA and DSS the size comes from
 * decoding the exported Base64 blob and walking its length-prefixed fields. The callback lives in
 * one function-local static that SetSSHServerKeyConfirm replaces.
 */
#include "oracle/ssh_server_key.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "platform/folders.h"

namespace quarlen {

namespace {

// Lets a unique_ptr release a key libssh handed out.
struct TKeyFree {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using TKeyPtr = std::unique_ptr<ssh_key_struct, TKeyFree>;

// Strings allocated by libssh must be released with its own free function.
struct TCharFree {
    void operator()(char* text) const { ssh_string_free_char(text); }
};

// Created empty on first use; while empty it stands for a run that cannot ask the user.
TSSHServerKeyConfirm& Confirm() {
    static TSSHServerKeyConfirm confirm;
    return confirm;
}

std::string SessionError(ssh_session session) {
    const char* error = ssh_get_error(session);
    // An empty libssh message is replaced so that the texts built from it never end in a bare
    // colon.
    return error && *error ? error : "unknown error";
}

std::string FromBase64(const std::string& text) {
    // Three bytes per four characters plus a spare block: 100 characters give room for 78 bytes.
    // Padding bytes left at the end do no harm, because BlobField reads only as far as the field
    // lengths say.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                 reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()));
    if (length < 0) throw std::runtime_error("The SSH server key is not valid Base64");
    bytes.resize(static_cast<size_t>(length));
    return bytes;
}

// The fields of a public key blob (RFC 4253, 6.6): each a 32-bit length
// followed by that many bytes. Field 0 is the key type.
std::string_view BlobField(std::string_view blob, int index) {
    // Each pass reads one big-endian length and either returns that field or skips it. Both checks
    // throw before a length could run past the end of the blob.
    for (int i = 0;; ++i) {
        if (blob.size() < 4) throw std::runtime_error("The SSH server key is truncated");
        // For example, the bytes 00 00 00 07 give length 7, the size of "ssh-rsa".
        uint32_t length = (uint32_t(uint8_t(blob[0])) << 24) | (uint32_t(uint8_t(blob[1])) << 16) |
                          (uint32_t(uint8_t(blob[2])) << 8) | uint32_t(uint8_t(blob[3]));
        blob.remove_prefix(4);
        if (length > blob.size()) throw std::runtime_error("The SSH server key is truncated");
        if (i == index) return blob.substr(0, length);
        blob.remove_prefix(length);
    }
}

// Bits of an unsigned multiple-precision integer without its leading zeros.
int MpintBits(std::string_view mpint) {
    while (!mpint.empty() && mpint.front() == '\0') mpint.remove_prefix(1);
    // Every byte below the top one counts 8 bits, and the top byte adds its highest set bit. For
    // 00 80 01 the zero is dropped, giving (2 - 1) * 8 = 8, and 0x80 adds 8, so 16 bits.
    if (mpint.empty()) return 0;
    int bits = static_cast<int>(mpint.size() - 1) * 8;
    for (auto top = uint8_t(mpint.front()); top != 0; top >>= 1) ++bits;
    return bits;
}

std::string Base64OfKey(ssh_key key) {
    char* text = nullptr;
    if (ssh_pki_export_pubkey_base64(key, &text) != SSH_OK)
        throw std::runtime_error("Cannot read the SSH server key");
    std::unique_ptr<char, TCharFree> owned(text);
    // The std::string is built from text before owned frees it at the end of the function.
    return text;
}

// The store has no key of this server (or only keys of other types): the
// user decides, and an accepted key is added to the store.
void AskAndStore(ssh_session session, const std::string& host, int port, ssh_key key) {
    // Everything the user is shown or told is prepared before deciding whether anyone can be
    // asked.
    std::string keyName = SSHServerKeyName(host, port);
    std::string fingerprint = SSHKeyFingerprint(key);
    const TSSHServerKeyConfirm& confirm = Confirm();
    if (!confirm) {
        throw std::runtime_error(
            "The authenticity of SSH server " + keyName + " can not be verified: its key (" +
            fingerprint + ") is not among the accepted keys in \"" + SSHKnownHostsFile().string() +
            "\", and a command-line run cannot ask. Add the server's key to that file "
            "(ssh-keyscan -p " +
            std::to_string(port) + " " + host + " >> \"" + SSHKnownHostsFile().string() +
            "\") or accept it in a logon from the program's window.");
    }
    // The question is asked only when a callback is installed; a refusal throws without touching
    // the store.
    if (!confirm(SSHServerKeyQuestion(fingerprint, SSHKeyBits(key))))
        throw std::runtime_error("The key of SSH server " + keyName + " (" + fingerprint +
                                 ") was not accepted.");
    // libssh writes the server key of the session into the known_hosts file named by the session's
    // options.
    if (ssh_session_update_known_hosts(session) != SSH_OK)
        throw std::runtime_error("Cannot store the key of SSH server " + keyName + " in \"" +
                                 SSHKnownHostsFile().string() + "\": " + SessionError(session));
}

}  // namespace

void SetSSHServerKeyConfirm(TSSHServerKeyConfirm confirm) { Confirm() = std::move(confirm); }

std::filesystem::path SSHKnownHostsFile() { return UserDataFolder() / "known_hosts"; }

std::string SSHServerKeyName(const std::string& host, int port) {
    // For example, port 22 gives "db1", while port 2222 gives "[db1]:2222".
    return port == 22 ? host : "[" + host + "]:" + std::to_string(port);
}

std::string SSHServerKeyQuestion(const std::string& fingerprint, int keyBits) {
    return "The authenticity of server can not be verified.\r\nFingerprint for the key received "
           "from server: " +
           fingerprint + ".\r\n" + "Key length: " + std::to_string(keyBits) + " bits.\r\n" +
           "Are you sure you want to continue connecting?";
}

std::string SSHKeyFingerprint(ssh_key key) {
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0)
        throw std::runtime_error("Cannot compute the fingerprint of the SSH server key");
    // The raw hash is freed right after formatting, before the null check, so it is released on
    // both paths.
    char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
    ssh_clean_pubkey_hash(&hash);
    if (!text) throw std::runtime_error("Cannot compute the fingerprint of the SSH server key");
    std::unique_ptr<char, TCharFree> owned(text);
    return text;
}

int SSHKeyBits(ssh_key key) {
    // Curve key types have fixed sizes; RSA and DSS sizes are read from the key itself.
    switch (ssh_key_type(key)) {
        case SSH_KEYTYPE_ED25519:
        case SSH_KEYTYPE_ED25519_CERT01:
        case SSH_KEYTYPE_SK_ED25519:
        case SSH_KEYTYPE_SK_ED25519_CERT01:
        case SSH_KEYTYPE_ECDSA_P256:
        case SSH_KEYTYPE_ECDSA_P256_CERT01:
        case SSH_KEYTYPE_SK_ECDSA:
        case SSH_KEYTYPE_SK_ECDSA_CERT01:
            return 256;
        case SSH_KEYTYPE_ECDSA_P384:
        case SSH_KEYTYPE_ECDSA_P384_CERT01:
            return 384;
        case SSH_KEYTYPE_ECDSA_P521:
        case SSH_KEYTYPE_ECDSA_P521_CERT01:
            return 521;
        case SSH_KEYTYPE_RSA:  // "ssh-rsa", e, n
            // The RSA modulus n is field 2 of the blob.
            return MpintBits(BlobField(FromBase64(Base64OfKey(key)), 2));
        case SSH_KEYTYPE_DSS:  // "ssh-dss", p, q, g, y
            // The DSS prime p is field 1 of the blob.
            return MpintBits(BlobField(FromBase64(Base64OfKey(key)), 1));
        default:
            // Other types give 0, which the question then shows as "0 bits".
            return 0;
    }
}

void VerifySSHServerKey(ssh_session session, const std::string& host, int port) {
    std::string keyName = SSHServerKeyName(host, port);
    ssh_key received = nullptr;
    if (ssh_get_server_publickey(session, &received) != SSH_OK)
        throw std::runtime_error("The SSH server " + keyName +
                                 " sent no key: " + SessionError(session));
    // Owned from here on, so the key is freed on every return and every throw below.
    TKeyPtr key(received);
    switch (ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            return;
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
        // OTHER means only keys of other types are stored for this server, and it is handled like
        // a server never seen.
        case SSH_KNOWN_HOSTS_OTHER:
            AskAndStore(session, host, port, key.get());
            return;
        case SSH_KNOWN_HOSTS_CHANGED:
            // A changed key is never offered to the user for acceptance.
            throw std::runtime_error(
                "The key of SSH server " + keyName + " (" + SSHKeyFingerprint(key.get()) +
                ") differs from the key accepted earlier and stored in \"" +
                SSHKnownHostsFile().string() +
                "\". Someone may be intercepting the connection; if the server's key was "
                "changed on purpose, remove its old entry from that file.");
        case SSH_KNOWN_HOSTS_ERROR:
        default:
            throw std::runtime_error("Cannot check the key of SSH server " + keyName +
                                     " against \"" + SSHKnownHostsFile().string() +
                                     "\": " + SessionError(session));
    }
}

}  // namespace quarlen
