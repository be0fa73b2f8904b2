#pragma once

// BSON bytes written out by hand, so tests state the exact stored form of a
// value without going through the code under test.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mongo/BsonDocument.h"

namespace stilbrook::bsonbytes {

inline std::string Int32(std::int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

inline std::string Int64(std::int64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    }
    return bytes;
}

inline std::string Double(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Int64(static_cast<std::int64_t>(bits));
}

inline std::string CString(std::string_view text) { return std::string(text) + '\0'; }

/// The payload of a BSON string: length with the NUL, bytes, NUL.
inline std::string Text(std::string_view text) {
    return Int32(static_cast<std::int32_t>(text.size() + 1)) + std::string(text) + '\0';
}

inline std::string Element(char type, std::string_view key, std::string_view payload) {
    return std::string(1, type) + CString(key) + std::string(payload);
}

/// A whole document (or array) from its elements.
inline std::string Document(std::string_view elements) {
    return Int32(static_cast<std::int32_t>(elements.size() + 5)) + std::string(elements) + '\0';
}

inline std::string Binary(std::uint8_t subtype, std::string_view bytes) {
    return Int32(static_cast<std::int32_t>(bytes.size())) + std::string(1, static_cast<char>(subtype)) +
           std::string(bytes);
}

/// Decimal128 of coefficient * 10^exponent for small non-negative coefficients.
inline std::string Decimal(std::uint64_t coefficient, int exponent) {
    const std::uint64_t high = static_cast<std::uint64_t>(exponent + 6176) << 49;
    return Int64(static_cast<std::int64_t>(coefficient)) + Int64(static_cast<std::int64_t>(high));
}

inline std::string Hex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return bytes;
}

inline TBsonDocument ToDocument(const std::string& bytes) {
    return TBsonDocument::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

/// The document {v: <value>} for one value of `type` with the given payload.
inline TBsonDocument OneItem(char type, std::string_view payload) {
    return ToDocument(Document(Element(type, "v", payload)));
}

}  // namespace stilbrook::bsonbytes
