#pragma once

#include <iconv.h>
#include <string>
#include <string_view>

namespace stilbrook {

/// Converts text of a named character set to UTF-8 with iconv.
class CharsetConverter {
public:
    explicit CharsetConverter(const std::string& fromCharset);
    ~CharsetConverter();
    CharsetConverter(const CharsetConverter&) = delete;
    CharsetConverter& operator=(const CharsetConverter&) = delete;

    /// `text` as UTF-8; when the character set is unknown or the text does
    /// not convert, the bytes are returned unchanged.
    std::string ToUtf8(std::string_view text);

private:
    iconv_t handle_;
};

}  // namespace stilbrook
