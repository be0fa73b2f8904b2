#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace stilbrook {

/// What a grid cell or a wizard's sample shows of a value. A long value is
/// cut to its first characters and its size, "first characters… (17.0 MB)":
/// measuring, converting and drawing a value of megabytes for a cell a few
/// hundred pixels wide froze the window for seconds. Only the showing is
/// cut: copy, the text viewer and every write take the value whole.
class TCellText {
public:
    /// Characters (code points) shown of a cut value.
    static constexpr std::size_t kShownCharacters = 300;

    /// Whether the value is longer than a cell shows whole. Reads no further
    /// than the characters shown, however long the value.
    static bool IsCut(std::string_view value);
    /// The value itself when short; else its first characters, "…" and its
    /// size in parentheses. `hexadecimal` values are binary values written
    /// as hexadecimal digits: their size is that of the bytes they stand for.
    static std::string Shown(std::string_view value, bool hexadecimal = false);
    /// Whether `shown` is what `Shown` makes of a long value: a grid elides
    /// such a text in its middle, so the size at its end stays in sight.
    static bool IsShownCut(std::string_view shown);
    /// "512 bytes", "12.3 KB", "17.0 MB", "1.2 GB" (1 KB = 1024 bytes).
    static std::string Size(std::uint64_t bytes);
};

}  // namespace stilbrook
