// GUIDs: the 16-byte identifiers, their braced text form and their memory
// layout (first field 4 bytes little-endian, the next two 2 bytes
// little-endian each, the last 8 bytes in order).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarlen {

struct TGuid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const TGuid&, const TGuid&) = default;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits.
std::string GuidToString(const TGuid& guid);
// Reads the braced form (digits of either case); anything else throws
// std::runtime_error "Invalid GUID text " + the text in double quotes.
TGuid StringToGuid(std::string_view text);

std::array<std::uint8_t, 16> GuidToBytes(const TGuid& guid);
TGuid GuidFromBytes(const std::uint8_t* bytes);

}  // namespace quarlen
