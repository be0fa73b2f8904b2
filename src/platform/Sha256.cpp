/*
 * Hashes the bytes of a string with Nettle and spells the 32-byte digest as 64 hex characters.
 */
#include "platform/Sha256.h"

#include <cstdint>
#include <nettle/sha2.h>

namespace stilbrook {

std::string Sha256Hex(const std::string& text) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::uint8_t byte : digest) {
        // High half first, so the byte 0x3F becomes "3f" and leading zeros are kept.
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
    }
    return hex;
}

}  // namespace stilbrook
