#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

/// Standard alphabet with "=" padding: the form BinData(...) and
/// {"$binary": ...} carry binary values in.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
/// Nothing when the text is not padded standard base64 (a length that is not
/// a multiple of 4, a foreign character, padding in the middle).
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

}  // namespace stilbrook
