/*
 * Converts GUIDs between the struct, the braced 38-character text and the 16-byte memory layout.
 * GuidToString goes through GuidToBytes and reorders the first three fields for display.
 * StringToGuid reads the digit pairs in text order and builds the fields most significant byte
 * first. Both use kPairAt for the places of the pairs, and GuidToBytes and GuidFromBytes undo each
 * other over the little-endian layout.
 */
#include "mongo/guid.h"

#include <stdexcept>

namespace quarlen {

namespace {

// Returns -1 for any character that is not a hexadecimal digit; StringToGuid turns that into its
// error.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Byte offsets of the 16 bytes' digit pairs in "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// in the order the text shows them.
constexpr int kPairAt[16] = {1, 3, 5, 7, 10, 12, 15, 17, 20, 22, 25, 27, 29, 31, 33, 35};

}  // namespace

std::string GuidToString(const TGuid& guid) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::array<std::uint8_t, 16> bytes = GuidToBytes(guid);
    // The text shows the first three fields most significant byte first.
    static constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // The template already holds the braces and dashes, so the loop only overwrites the 32 digit
    // places.
    std::string text = "{00000000-0000-0000-0000-000000000000}";
    // kTextOrder undoes the little-endian memory order of the first three fields: for data1 =
    // 0x01020304 the bytes are 04 03 02 01, and taking indexes 3, 2, 1, 0 writes "01020304".
    for (int i = 0; i < 16; ++i) {
        std::uint8_t b = bytes[kTextOrder[i]];
        text[kPairAt[i]] = kDigits[b >> 4];
        text[kPairAt[i] + 1] = kDigits[b & 0xF];
    }
    return text;
}

TGuid StringToGuid(std::string_view text) {
    auto invalid = [&] {
        return std::runtime_error("Invalid GUID text \"" + std::string(text) + "\"");
    };
    // Length, braces and the four dashes are checked first; the digits are checked pair by pair
    // below, in either case.
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-')
        throw invalid();
    std::uint8_t shown[16];
    for (int i = 0; i < 16; ++i) {
        int high = HexValue(text[kPairAt[i]]);
        int low = HexValue(text[kPairAt[i] + 1]);
        if (high < 0 || low < 0) throw invalid();
        shown[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    TGuid guid;
    // shown[] is in text order, so each field is built most significant byte first, the reverse of
    // GuidFromBytes.
    guid.data1 =
        static_cast<std::uint32_t>(shown[0]) << 24 | shown[1] << 16 | shown[2] << 8 | shown[3];
    guid.data2 = static_cast<std::uint16_t>(shown[4] << 8 | shown[5]);
    guid.data3 = static_cast<std::uint16_t>(shown[6] << 8 | shown[7]);
    for (int i = 0; i < 8; ++i) guid.data4[i] = shown[8 + i];
    return guid;
}

std::array<std::uint8_t, 16> GuidToBytes(const TGuid& guid) {
    std::array<std::uint8_t, 16> bytes{};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.data1 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes[4 + i] = static_cast<std::uint8_t>(guid.data2 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes[6 + i] = static_cast<std::uint8_t>(guid.data3 >> (8 * i));
    for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.data4[i];
    return bytes;
}

// Reads exactly 16 bytes from the pointer; the |= loop for data1 depends on its zero default.
TGuid GuidFromBytes(const std::uint8_t* bytes) {
    TGuid guid;
    for (int i = 0; i < 4; ++i) guid.data1 |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    guid.data2 = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
    guid.data3 = static_cast<std::uint16_t>(bytes[6] | bytes[7] << 8);
    for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}

}  // namespace quarlen
