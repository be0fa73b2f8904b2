/*
 * Shortens long values to a fixed number of code points plus a size note, and recognises text
 * shortened that way. Cutting and recognising rely on the same ellipsis bytes and character limit,
 * so the two must change together.
 */
#include "platform/CellText.h"

#include <array>

#include "platform/TextUtil.h"

namespace stilbrook {

bool TCellText::IsCut(std::string_view value) {
    // Each character takes at least one byte.
    if (value.size() <= kShownCharacters) return false;
    return Utf8Left(value, kShownCharacters).size() < value.size();
}

std::string TCellText::Shown(std::string_view value, bool hexadecimal) {
    std::string shown = Utf8Left(value, kShownCharacters);
    if (shown.size() == value.size()) return shown;
    const std::uint64_t bytes = hexadecimal ? value.size() / 2 : value.size();
    return shown + "\xE2\x80\xA6 (" + Size(bytes) + ")";
}

bool TCellText::IsShownCut(std::string_view shown) {
    constexpr std::string_view kEllipsis = "\xE2\x80\xA6 (";
    // Searched from the end, because the value itself may hold the same characters; the size note
    // is the last.
    const std::size_t ellipsis = shown.rfind(kEllipsis);
    if (ellipsis == std::string_view::npos || shown.back() != ')') return false;
    return Utf8Length(shown.substr(0, ellipsis)) == kShownCharacters;
}

std::string TCellText::Size(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr std::array<const char*, 4> kUnits{"KB", "MB", "GB", "TB"};
    // Tenths of the unit, rounded; written without the C library's locale.
    std::uint64_t unitBytes = 1024;
    std::size_t unit = 0;
    // Adding half a unit before dividing rounds to the nearest tenth: 1536 bytes give (15360 +
    // 512) / 1024 = 15, shown as "1.5 KB".
    auto tenths = [&] { return (bytes * 10 + unitBytes / 2) / unitBytes; };
    // 1023.96 KB would read "1024.0 KB": it is "1.0 MB".
    while (tenths() >= 10240 && unit + 1 < kUnits.size()) {
        unitBytes *= 1024;
        ++unit;
    }
    const std::uint64_t shown = tenths();
    return std::to_string(shown / 10) + "." + std::to_string(shown % 10) + " " + kUnits[unit];
}

}  // namespace stilbrook
