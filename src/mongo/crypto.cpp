/*
 * Wraps OpenSSL's libcrypto one-shot calls for digests, HMAC and PBKDF2, and adds lower-case hex,
 * Base64 and random bytes from the operating system, each returning its bytes in a std::string.
 * Digest, Hmac and Pbkdf2 take the hash as an EVP_MD, so each public function only picks the
 * algorithm. An OpenSSL failure becomes std::runtime_error.
 */
#include "mongo/crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace quarlen {

namespace {

// Gives the unsigned char pointers that the OpenSSL calls take.
const unsigned char* Bytes(std::string_view data) {
    return reinterpret_cast<const unsigned char*>(data.data());
}

unsigned char* Bytes(std::string& data) { return reinterpret_cast<unsigned char*>(data.data()); }

std::string Digest(const EVP_MD* type, std::string_view data) {
    // Sized for the largest digest OpenSSL produces, then cut to the length it reports, such as 20
    // bytes for SHA-1.
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned size = 0;
    if (EVP_Digest(data.data(), data.size(), Bytes(out), &size, type, nullptr) != 1)
        throw std::runtime_error("Digest failed");
    out.resize(size);
    return out;
}

std::string Hmac(const EVP_MD* type, std::string_view key, std::string_view data) {
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned size = 0;
    if (!HMAC(type, key.data(), static_cast<int>(key.size()), Bytes(data), data.size(), Bytes(out),
              &size))
        throw std::runtime_error("HMAC failed");
    out.resize(size);
    return out;
}

std::string Pbkdf2(const EVP_MD* type, std::string_view password, std::string_view salt,
                   unsigned iterations, std::size_t length) {
    std::string out(length, '\0');
    // The password, salt, iteration count and output length are narrowed to int, the type
    // PKCS5_PBKDF2_HMAC takes.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), Bytes(salt),
                          static_cast<int>(salt.size()), static_cast<int>(iterations), type,
                          static_cast<int>(length), Bytes(out)) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}

bool IsBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// Padded Base64: groups of four, "=" only as the last one or two characters.
bool IsPaddedBase64(std::string_view text) {
    // Empty text passes, and Base64Decode turns it into an empty string.
    if (text.size() % 4 != 0) return false;
    std::size_t padding = 0;
    // The length is a nonzero multiple of four here, so text[size - 2] exists. The padding is kept
    // out of the alphabet check, so an "=" anywhere else fails it.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    for (std::size_t i = 0; i < text.size() - padding; ++i)
        if (!IsBase64Char(text[i])) return false;
    return true;
}

}  // namespace

std::string Md5(std::string_view data) { return Digest(EVP_md5(), data); }

std::string Sha1(std::string_view data) { return Digest(EVP_sha1(), data); }

std::string HmacSha1(std::string_view key, std::string_view data) {
    return Hmac(EVP_sha1(), key, data);
}

std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, unsigned iterations,
                           std::size_t length) {
    return Pbkdf2(EVP_sha1(), password, salt, iterations, length);
}

std::string Sha256(std::string_view data) { return Digest(EVP_sha256(), data); }

std::string HmacSha256(std::string_view key, std::string_view data) {
    return Hmac(EVP_sha256(), key, data);
}

std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, unsigned iterations,
                             std::size_t length) {
    return Pbkdf2(EVP_sha256(), password, salt, iterations, length);
}

std::string HexLower(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        // The high nibble comes first, so byte 0xA5 gives "a5".
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    // Four characters for each started group of three bytes, plus one for the zero byte
    // EVP_EncodeBlock writes after them. For example, 5 bytes give 4 * 2 + 1 = 9, which is cut
    // back to the 8 characters returned.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int size = EVP_EncodeBlock(Bytes(out), Bytes(bytes), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(size));
    return out;
}

std::string Base64Decode(std::string_view text) {
    if (!IsPaddedBase64(text)) throw std::runtime_error("Invalid Base64 text");
    // Three bytes for each group of four. For example, an 8-character text ending in "==" gets 6
    // bytes, and 6 less a padding of 2 leaves 4.
    std::string out(text.size() / 4 * 3, '\0');
    int size = EVP_DecodeBlock(Bytes(out), Bytes(text), static_cast<int>(text.size()));
    if (size < 0) throw std::runtime_error("Invalid Base64 text");
    // EVP_DecodeBlock counts the padding as zero bytes.
    std::size_t padding = text.empty() ? 0 : (text.back() == '=') + (text[text.size() - 2] == '=');
    out.resize(static_cast<std::size_t>(size) - padding);
    return out;
}

std::string RandomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may fill fewer bytes than asked, so the loop goes on from where it stopped. A
        // call interrupted by a signal is retried; any other error is thrown with its errno.
        ssize_t got = ::getrandom(out.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::system_category());
        }
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

}  // namespace quarlen
