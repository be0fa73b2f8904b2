#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

/// A value cut into pages for the text viewer. A text view lays out and
/// keeps in memory many times the text it holds, and a line of megabytes
/// overflows its drawing positions; a page of some tens of kilobytes does
/// neither. A page ends on a character boundary, and after a line break
/// when one is near its end, so lines read whole wherever they can.
class TTextPages {
public:
    static constexpr std::size_t kPageBytes = 32 * 1024;

    explicit TTextPages(std::string text = {}, std::size_t pageBytes = kPageBytes);

    /// At least one page, empty for an empty text.
    std::size_t Count() const { return starts_.size(); }
    std::string_view Page(std::size_t index) const;
    /// The whole value.
    const std::string& Text() const { return text_; }

private:
    std::size_t PageEnd(std::size_t start) const;

    std::string text_;
    std::size_t pageBytes_;
    std::vector<std::size_t> starts_;
};

}  // namespace stilbrook
