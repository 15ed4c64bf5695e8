/*
 * Enciphers stored passwords with single-block DES and deciphers them again. EncryptPassword pads
 * the text with NUL bytes to whole blocks, CipherBlocks runs each block through DesEcbBlock under
 * CipherKey, and UpperHex writes the result as digits. DecryptPassword parses the digits with
 * HexDigit, runs the blocks back and strips the padding, then falls back to Latin1ToUtf8 when the
 * bytes are not UTF-8.
 */
#include "session/password_cipher.h"

// The single-block DES functions are all this cipher needs; OpenSSL 3 keeps
// them (deprecated) without the legacy provider that EVP "DES-ECB" requires.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#include <openssl/evp.h>

#include <stdexcept>

#include "platform/text_codec.h"

namespace quarlen {

namespace {

// The DES block and the DES key are both eight bytes long, and the hex text takes two digits per
// byte, so each block gives 16 digits.
constexpr std::size_t kBlock = 8;
// Only ever used through its digest; changing it makes every stored password unreadable.
constexpr std::string_view kKeyText = "Qz7#k";

std::string UpperHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

// The first eight hexadecimal digits of the MD5 digest of the key text.
const std::string& CipherKey() {
    static const std::string key = [] {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        if (EVP_Digest(kKeyText.data(), kKeyText.size(), digest, &size, EVP_md5(), nullptr) != 1)
            throw std::runtime_error("MD5 digest failed");
        // MD5 gives 16 bytes, which are 32 digits here. The first eight digit characters
        // themselves, not the digest bytes, become the eight key bytes. The key is built once, on
        // first use.
        return UpperHex(std::string_view(reinterpret_cast<const char*>(digest), size))
            .substr(0, kBlock);
    }();
    return key;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw std::runtime_error("Error: not a Hex String");
}

std::string Latin1ToUtf8(const std::string& bytes) {
    std::string text;
    for (unsigned char byte : bytes) {
        if (byte < 0x80) {
            text += static_cast<char>(byte);
        } else {
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// Only whole blocks are processed. For 20 bytes, the blocks at offsets 0 and 8 are ciphered and
// the last four bytes are dropped.
std::string CipherBlocks(std::string_view bytes, bool encrypt) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at + kBlock <= bytes.size(); at += kBlock)
        out += DesEcbBlock(CipherKey(), bytes.substr(at, kBlock), encrypt);
    return out;
}

}  // namespace

std::string DesEcbBlock(std::string_view key8, std::string_view block8, bool encrypt) {
    DES_cblock key{};
    DES_cblock input{};
    DES_cblock output{};
    for (std::size_t i = 0; i < kBlock && i < key8.size(); ++i)
        key[i] = static_cast<unsigned char>(key8[i]);
    for (std::size_t i = 0; i < kBlock && i < block8.size(); ++i)
        input[i] = static_cast<unsigned char>(block8[i]);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&key, &schedule);
    DES_ecb_encrypt(&input, &output, &schedule, encrypt ? DES_ENCRYPT : DES_DECRYPT);
    return std::string(reinterpret_cast<const char*>(output), kBlock);
}

std::string EncryptPassword(std::string_view text) {
    // Deciphering strips every trailing NUL, so a text ending in NUL could not come back
    // unchanged.
    if (!text.empty() && text.back() == '\0')
        throw std::runtime_error("Error: the last char is NULL char.");
    std::string padded(text);
    // Pads to a multiple of eight. A 5-byte text gets (8 - 5) % 8 = 3 NULs and an 8-byte text gets
    // none. An empty text stays empty and enciphers to an empty string.
    padded.append((kBlock - padded.size() % kBlock) % kBlock, '\0');
    return UpperHex(CipherBlocks(padded, true));
}

std::string DecryptPassword(std::string_view hex) {
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
        bytes += static_cast<char>(HexDigit(hex[at]) * 16 + HexDigit(hex[at + 1]));
    std::string text = CipherBlocks(bytes, false);
    // When every byte is NUL, or there are none, find_last_not_of gives npos. npos + 1 wraps to 0,
    // so the whole text is erased.
    text.erase(text.find_last_not_of('\0') + 1);
    return IsValidUtf8(text) ? text : Latin1ToUtf8(text);
}

}  // namespace quarlen
