#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "TdsBuffer.h"

namespace stilbrook::tds {

/// Conversions between the UTF-8 kept in SQLite and the encodings on the wire:
/// UTF-16LE for n-types and names, code page 1252 for the single-byte types
/// (the server collation is Latin1_General, CP1252).
class TextEncoding {
public:
    /// Appends utf8 as UTF-16LE; returns the number of bytes appended.
    /// Stops (at a character boundary) once maxBytes would be exceeded.
    static size_t AppendUtf16(TdsBuffer& out, std::string_view utf8, size_t maxBytes = SIZE_MAX);
    /// Appends utf8 as CP1252 bytes; characters outside it become '?'.
    static size_t AppendCp1252(TdsBuffer& out, std::string_view utf8, size_t maxBytes = SIZE_MAX);
    /// Decodes UTF-16LE bytes to UTF-8 (unpaired surrogates become U+FFFD).
    static std::string Utf16ToUtf8(std::string_view utf16le);
    /// Number of UTF-16 code units utf8 needs.
    static size_t Utf16Units(std::string_view utf8);
    /// Decodes one code point, advancing pos; invalid bytes give U+FFFD.
    static char32_t NextCodePoint(std::string_view utf8, size_t& pos);
};

}  // namespace stilbrook::tds
