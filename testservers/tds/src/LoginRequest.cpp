/*
 * Parses a login message in place: numbers are read at fixed offsets, and each string through an
 * offset and character count stored in the fixed part. A range that leaves the payload makes the
 * whole parse fail, so callers get a complete request or nothing.
 */
#include "LoginRequest.h"

#include <cstring>

#include "TextEncoding.h"

namespace stilbrook::tds {

namespace {

constexpr size_t kFixedPart = 94;
constexpr uint8_t kFeatureExtensionFlag = 0x10;  // OptionFlags3

uint32_t U32(std::string_view p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p.data() + at, 4);
    return v;
}

uint16_t U16(std::string_view p, size_t at) {
    uint16_t v;
    std::memcpy(&v, p.data() + at, 2);
    return v;
}

// Offset/length pairs (in characters) point at UTF-16LE strings.
bool Field(std::string_view p, size_t at, std::string& out) {
    // Offset and count are 16-bit values widened to size_t, so the sum in the next check cannot
    // wrap.
    size_t offset = U16(p, at), chars = U16(p, at + 2);
    if (offset + 2 * chars > p.size()) return false;
    out = TextEncoding::Utf16ToUtf8(p.substr(offset, 2 * chars));
    return true;
}

}  // namespace

std::string LoginRequest::Unscramble(std::string_view bytes) {
    std::string out(bytes);
    for (auto& c : out) {
        // XOR must come before the nibble swap: 0xB3 becomes 0x16, then 0x61, which is 'a'.
        auto b = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ 0xA5);
        c = static_cast<char>(static_cast<uint8_t>((b << 4) | (b >> 4)));
    }
    return out;
}

std::optional<LoginRequest> LoginRequest::Parse(std::string_view p) {
    if (p.size() < kFixedPart) return std::nullopt;
    LoginRequest r;
    r.tdsVersion = U32(p, 4);
    r.packetSize = U32(p, 8);
    r.requestsFeatureExtension = (static_cast<uint8_t>(p[27]) & kFeatureExtensionFlag) != 0;
    size_t pwOffset = U16(p, 44), pwChars = U16(p, 46);
    // The password skips Field because it must be unscrambled before UTF-16 decoding.
    if (pwOffset + 2 * pwChars > p.size()) return std::nullopt;
    r.password = TextEncoding::Utf16ToUtf8(Unscramble(p.substr(pwOffset, 2 * pwChars)));
    bool ok = Field(p, 36, r.hostName) && Field(p, 40, r.userName) && Field(p, 48, r.appName) &&
              Field(p, 52, r.serverName) && Field(p, 68, r.database);
    if (!ok) return std::nullopt;
    return r;
}

}  // namespace stilbrook::tds
