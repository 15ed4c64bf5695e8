// The published digests and encodings that MongoDB authentication uses, from
// OpenSSL's libcrypto: MD5 (RFC 1321), SHA-1 and SHA-256 (FIPS 180), HMAC
// (RFC 2104) and PBKDF2 (RFC 2898) over either, Base64 (RFC 4648, standard
// alphabet with "=" padding). Byte strings are held in std::string.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarlen {

std::string Md5(std::string_view data);                             // 16 bytes
std::string Sha1(std::string_view data);                            // 20 bytes
std::string HmacSha1(std::string_view key, std::string_view data);  // 20 bytes
std::string Pbkdf2HmacSha1(std::string_view password, std::string_view salt, unsigned iterations,
                           std::size_t length);

std::string Sha256(std::string_view data);                            // 32 bytes
std::string HmacSha256(std::string_view key, std::string_view data);  // 32 bytes
std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, unsigned iterations,
                             std::size_t length);

// Two lower-case hexadecimal digits per byte.
std::string HexLower(std::string_view bytes);

std::string Base64Encode(std::string_view bytes);
// Throws std::runtime_error "Invalid Base64 text" unless the text is padded
// Base64 of the standard alphabet.
std::string Base64Decode(std::string_view text);

// Bytes from the operating system's random source.
std::string RandomBytes(std::size_t count);

}  // namespace quarlen
