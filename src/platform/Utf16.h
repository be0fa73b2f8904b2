#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

/// UTF-16LE bytes (without byte-order mark) to UTF-8. Unpaired surrogates
/// become U+FFFD; a trailing odd byte is dropped.
std::string Utf16LeToUtf8(std::string_view bytes);
/// UTF-8 to UTF-16LE bytes (without byte-order mark). Malformed sequences
/// become U+FFFD.
std::string Utf8ToUtf16Le(std::string_view text);

}  // namespace stilbrook
