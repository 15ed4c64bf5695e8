// Helpers shared by the tests of the wire protocol and authentication.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mongo/bson_document.h"
#include "mongo/mongo_wire.h"
#include "support/error_text.h"
#include "support/mongo_peers.h"

namespace quarlen::test {

// Four little-endian bytes.
inline std::string Le32(std::int32_t value) {
    std::string bytes(4, '\0');
    // Byte i takes bits 8i to 8i+7 of the value, so 0x01020304 becomes 04 03 02 01; a negative
    // value goes through the unsigned cast and keeps its two's-complement bytes.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    return bytes;
}

inline std::int32_t ReadLe32(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // Reads the four bytes from the highest down, shifting the result left each time, so 04 03 02
    // 01 gives 0x01020304; at() throws std::out_of_range when fewer than four bytes remain past
    // offset.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(offset + i));
    return static_cast<std::int32_t>(value);
}

inline std::int64_t ReadLe64(const std::string& bytes, std::size_t offset) {
    // The low word is widened through uint32 so that its top bit does not sign-extend over the
    // high word; only the high word carries the sign.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(ReadLe32(bytes, offset))) |
           (static_cast<std::int64_t>(ReadLe32(bytes, offset + 4)) << 32);
}

inline IBSONDocumentPtr Doc(const std::vector<TVariant>& items) { return BuildBSONDocument(items); }

// Options of a wire that speaks the legacy exchange without asking.
inline TMongoWireOptions WithoutHandshake() {
    TMongoWireOptions options;
    options.Handshake = false;
    return options;
}

inline std::unique_ptr<TMongoWire> OpenWire(const MongoPeer& peer,
                                            const std::string& database = "db",
                                            TMongoWireOptions options = {}) {
    // The wire is opened at once on the peer's host and port, so the caller gets it connected.
    auto wire = std::make_unique<TMongoWire>(database, options);
    wire->Open(peer.Host(), peer.Port());
    return wire;
}

}  // namespace quarlen::test
