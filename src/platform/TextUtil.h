#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

/// Equality ignoring ASCII case (names in INI files, settings, SQL).
bool SameText(std::string_view a, std::string_view b);
bool StartsText(std::string_view prefix, std::string_view text);
bool EndsText(std::string_view suffix, std::string_view text);

/// ASCII-only case mapping; bytes of multi-byte UTF-8 sequences pass through.
std::string LowerCase(std::string text);
std::string UpperCase(std::string text);

/// Removes every character <= ' ' from both ends.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);

/// "a||b" -> {"a", "", "b"}; empty text -> empty list.
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(const std::vector<std::string>& items, std::string_view separator);
/// Every occurrence of `from` (left to right, non-overlapping); an empty `from` changes nothing.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

/// Number of code points of UTF-8 text (continuation bytes are not counted).
std::size_t Utf8Length(std::string_view text);
/// The first `count` code points of UTF-8 text.
std::string Utf8Left(std::string_view text, std::size_t count);

/// Decimal with optional sign; blanks around the number are allowed.
/// False on anything else, including overflow; `value` is then untouched.
bool TryParseInt64(std::string_view text, long long& value);

/// The value of one hexadecimal digit (either case), or -1 for anything else.
/// Inline: binary values are decoded with it byte by byte.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

/// The comma-separated form of a string list: items holding a blank, a control
/// character, a comma or a double quote (and empty items) are double-quoted
/// with inner quotes doubled.
std::string ToDelimitedText(const std::vector<std::string>& items);
/// Reads the comma-separated form. Outside quotes, blanks and control
/// characters separate items as commas do; "a,,b" keeps the empty middle item
/// and a trailing comma adds an empty last item.
std::vector<std::string> FromDelimitedText(std::string_view text);

}  // namespace stilbrook
