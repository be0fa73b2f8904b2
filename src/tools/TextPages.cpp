#include "tools/TextPages.h"

#include <algorithm>
#include <cstring>

#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

TTextPages::TTextPages(std::string text, std::size_t pageBytes)
    : text_(std::move(text)), pageBytes_(std::max<std::size_t>(pageBytes, 8)) {
    std::size_t start = 0;
    do {
        starts_.push_back(start);
        start = PageEnd(start);
    } while (start < text_.size());
}

std::string_view TTextPages::Page(std::size_t index) const {
    if (index >= starts_.size()) throw EStilbrook("Page " + std::to_string(index + 1) + " is beyond the text.");
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : text_.size();
    return std::string_view(text_).substr(starts_[index], end - starts_[index]);
}

std::size_t TTextPages::PageEnd(std::size_t start) const {
    std::size_t end = start + pageBytes_;
    if (end >= text_.size()) return text_.size();
    // A line break in the page's last eighth ends it.
    const std::size_t near = pageBytes_ / 8;
    const void* lineBreak = ::memrchr(text_.data() + end - near, '\n', near);
    if (lineBreak != nullptr) return static_cast<std::size_t>(static_cast<const char*>(lineBreak) - text_.data()) + 1;
    // A character of up to four bytes: back off at most three.
    while (end > start + 1 && IsContinuation(text_[end])) --end;
    return end;
}

}  // namespace stilbrook
