/*
 * Converts between UTF-8 and little-endian UTF-16 held as plain bytes, by way of single code
 * points. Each direction decodes one code point, replaces what is malformed with U+FFFD, and
 * appends the result in the other form. The Append helpers do not check their input; they rely on
 * the decoding side to pass no surrogates and nothing above U+10FFFF. Bad input therefore never
 * stops a conversion.
 */
#include "platform/Utf16.h"

#include <cstdint>

namespace stilbrook {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void AppendUnit(std::string& out, std::uint16_t unit) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
}

void AppendUtf16Le(std::string& out, char32_t cp) {
    if (cp < 0x10000) {
        AppendUnit(out, static_cast<std::uint16_t>(cp));
        return;
    }
    // The 20 bits left after the subtraction are split into two halves of 10. U+1F600 leaves
    // 0xF600, which gives the units D83D and DE00.
    cp -= 0x10000;
    AppendUnit(out, static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
    AppendUnit(out, static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
}

std::uint16_t UnitAt(std::string_view bytes, std::size_t index) {
    // Going through unsigned char prevents sign extension, which would spoil the combined value
    // for bytes from 0x80 up. The caller must keep index below half the byte count.
    auto lo = static_cast<unsigned char>(bytes[2 * index]);
    auto hi = static_cast<unsigned char>(bytes[2 * index + 1]);
    return static_cast<std::uint16_t>(lo | (hi << 8));
}

bool IsHighSurrogate(std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(std::uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Decodes one UTF-8 sequence at `pos`, advancing past it; malformed input
// consumes one byte and yields the replacement character.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    auto lead = static_cast<unsigned char>(text[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    // C0 and C1 are refused because they could only begin overlong forms. Leads from F5 up come
    // out of this chain as 2, which is why the next test names them again.
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (extra < 0 || lead >= 0xF5 || pos + static_cast<std::size_t>(extra) > text.size()) {
        return kReplacement;
    }
    // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead has been consumed so far, so the byte that broke the sequence is
            // decoded on its own next: C3 41 gives U+FFFD and then "A".
            return kReplacement;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    pos += static_cast<std::size_t>(extra);
    // Two-byte forms need no test, as the lowest lead, C2, already starts at 0x80. Sequences
    // refused from here on are consumed whole and yield a single U+FFFD.
    bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    bool invalid = cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
    return overlong || invalid ? kReplacement : cp;
}

}  // namespace

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint16_t unit = UnitAt(bytes, i);
        // A high surrogate without a low one behind it is replaced alone; the unit that follows is
        // then judged in its own round.
        if (IsHighSurrogate(unit) && i + 1 < units && IsLowSurrogate(UnitAt(bytes, i + 1))) {
            // Advancing i here keeps the low half from being seen again as an unpaired surrogate.
            std::uint16_t low = UnitAt(bytes, ++i);
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (low - 0xDC00));
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::string Utf8ToUtf16Le(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        AppendUtf16Le(out, DecodeUtf8(text, pos));
    }
    return out;
}

}  // namespace stilbrook
