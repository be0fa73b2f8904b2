#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace stilbrook {

/// The readings of value texts the MongoDB writer relies on. They work on
/// views and allocate nothing, as they run for every value.
class TMongoValueText {
public:
    /// An optionally signed integer in range, leading blanks allowed,
    /// nothing after it.
    static bool TryStrictInt64(std::string_view text, std::int64_t& value);
    /// Raises "'<text>' is not a valid integer value" unless it is one in range.
    static std::int64_t StrictInt64(std::string_view text);
    static std::int32_t StrictInt32(std::string_view text);
    /// A decimal number with the given decimal separator and an optional
    /// exponent, blanks around it allowed; no thousands separators.
    static bool TryFloat(std::string_view text, char decimalSeparator, double& value);
    /// "true" or "false" in any letter case.
    static bool TryBool(std::string_view text, bool& value);
    /// The text after the first "(" up to the first ")" after it; empty when
    /// either is missing.
    static std::string_view Inner(std::string_view text);
    /// The 16 bytes of a braced GUID "{8-4-4-4-12}" in the order written.
    static std::optional<std::array<std::uint8_t, 16>> BracedGuid(std::string_view text);
    /// The 24 hexadecimal digits of a text of the form ObjectId("...").
    static std::optional<std::string_view> ObjectIdHex(std::string_view text);
};

}  // namespace stilbrook
