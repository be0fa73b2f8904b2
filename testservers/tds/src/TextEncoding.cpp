/*
 * Translates text between UTF-8 and the two wire encodings, one code point at a time.
 * NextCodePoint is the shared decoder for outgoing text: malformed input becomes U+FFFD instead of
 * an error, and the position still moves on, so the loops end. The append methods write straight
 * into the token buffer within a byte limit and return what they wrote, which callers can use for
 * a length prefix. Utf16ToUtf8 handles the incoming direction.
 */
#include "TextEncoding.h"

#include <array>

namespace stilbrook::tds {

namespace {

// CP1252 bytes 0x80..0x9F that differ from Latin-1 (0 = unassigned).
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

unsigned char ToCp1252(char32_t cp) {
    // ASCII and 0xA0..0xFF have the same values in CP1252 as in Unicode; only the range between
    // them needs the table. U+0160 is at index 10 and becomes 0x8A.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] != 0 && kCp1252High[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return '?';
}

// Expects a valid code point; Utf16ToUtf8 replaces lone surrogates before calling. U+20AC takes
// the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Needs pos < s.size(), since the first byte is read unchecked.
char32_t TextEncoding::NextCodePoint(std::string_view s, size_t& pos) {
    auto c = static_cast<unsigned char>(s[pos++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // A stray continuation byte or a sequence cut off by the end uses up just its first byte.
    if (extra < 0 || pos + extra > s.size()) return 0xFFFD;
    // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for one, two or three
    // continuation bytes.
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        auto d = static_cast<unsigned char>(s[pos]);
        // pos stays on the offending byte, so a valid character that follows a broken sequence is
        // still decoded.
        if ((d & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (d & 0x3F);
        ++pos;
    }
    return cp > 0x10FFFF ? 0xFFFD : cp;
}

size_t TextEncoding::AppendUtf16(TdsBuffer& out, std::string_view utf8, size_t maxBytes) {
    size_t start = out.Size();
    std::string& raw = out.Raw();
    size_t pos = 0;
    while (pos < utf8.size()) {
        auto c = static_cast<unsigned char>(utf8[pos]);
        if (c < 0x80) {  // fast path for ASCII, the common case
            // The limit counts only bytes added by this call, not what the buffer already held.
            if (raw.size() - start + 2 > maxBytes) break;
            raw.push_back(static_cast<char>(c));
            raw.push_back('\0');
            ++pos;
            continue;
        }
        char32_t cp = NextCodePoint(utf8, pos);
        // Code points above U+FFFF need a surrogate pair, and checking all four bytes first keeps
        // the pair from being split at the limit.
        size_t need = cp >= 0x10000 ? 4 : 2;
        if (raw.size() - start + need > maxBytes) break;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // U+1F600 leaves 0xF600 after the subtraction, which splits into D83D and DE00.
            out.U16(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.U16(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.U16(static_cast<uint16_t>(cp));
        }
    }
    return out.Size() - start;
}

size_t TextEncoding::AppendCp1252(TdsBuffer& out, std::string_view utf8, size_t maxBytes) {
    size_t n = 0;
    size_t pos = 0;
    while (pos < utf8.size() && n < maxBytes) {
        out.U8(ToCp1252(NextCodePoint(utf8, pos)));
        ++n;
    }
    return n;
}

size_t TextEncoding::Utf16Units(std::string_view utf8) {
    size_t units = 0;
    size_t pos = 0;
    while (pos < utf8.size()) units += NextCodePoint(utf8, pos) >= 0x10000 ? 2 : 1;
    return units;
}

std::string TextEncoding::Utf16ToUtf8(std::string_view b) {
    std::string out;
    out.reserve(b.size() / 2);
    // Stops before an odd trailing byte, which is ignored.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        char32_t u = static_cast<unsigned char>(b[i]) | (static_cast<unsigned char>(b[i + 1]) << 8);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < b.size()) {
            char32_t lo = static_cast<unsigned char>(b[i + 2]) | (static_cast<unsigned char>(b[i + 3]) << 8);
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A high surrogate without its partner becomes U+FFFD by itself; the unit after it is
        // decoded on the next pass.
        AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
    return out;
}

}  // namespace stilbrook::tds
