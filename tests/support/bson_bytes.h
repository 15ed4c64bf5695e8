// Hand-made BSON bytes for the codec tests, so that expected encodings and
// crafted corrupt documents are written out element by element.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarlen::test {

inline std::string Le32(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
    return bytes;
}

inline std::string Le64(std::int64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i));
    return bytes;
}

inline std::string F64(double value) {
    std::int64_t bits;
    std::memcpy(&bits, &value, 8);
    return Le64(bits);
}

// Type byte, key with its terminator, payload.
inline std::string Elem(std::uint8_t type, std::string_view key, std::string_view payload = {}) {
    std::string bytes(1, static_cast<char>(type));
    bytes.append(key);
    bytes.push_back('\0');
    bytes.append(payload);
    return bytes;
}

// A document (or array) around its elements, with the true length.
inline std::string Doc(std::string_view elements) {
    return Le32(static_cast<std::int32_t>(elements.size() + 5)) + std::string(elements) +
           std::string(1, '\0');
}

// The payload of a BSON string.
inline std::string Str(std::string_view text) {
    return Le32(static_cast<std::int32_t>(text.size() + 1)) + std::string(text) +
           std::string(1, '\0');
}

}  // namespace quarlen::test
