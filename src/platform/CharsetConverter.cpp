/*
 * Holds one iconv descriptor per object, opened towards UTF-8 at construction and reused by each
 * conversion. A failed open leaves the invalid handle, which turns conversion into a plain copy.
 */
#include "platform/CharsetConverter.h"

#include <vector>

namespace stilbrook {

namespace {

const iconv_t kInvalidHandle = reinterpret_cast<iconv_t>(-1);

}  // namespace

CharsetConverter::CharsetConverter(const std::string& fromCharset)
    : handle_(::iconv_open("UTF-8", fromCharset.c_str())) {}

CharsetConverter::~CharsetConverter() {
    if (handle_ != kInvalidHandle) {
        ::iconv_close(handle_);
    }
}

std::string CharsetConverter::ToUtf8(std::string_view text) {
    if (handle_ == kInvalidHandle) {
        return std::string(text);
    }
    ::iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> input(text.begin(), text.end());
    // Four output bytes per input byte, plus four: 3 bytes get room for 16.
    std::vector<char> output(text.size() * 4 + 4);
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    if (::iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        return std::string(text);
    }
    // iconv has lowered outLeft to the unused room.
    return std::string(output.data(), output.size() - outLeft);
}

}  // namespace stilbrook
