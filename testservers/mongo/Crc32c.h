#pragma once

#include <cstddef>
#include <cstdint>

namespace stilbrook::mongoserver {

/// CRC-32C (Castagnoli), the checksum OP_MSG carries when its
/// checksumPresent flag is set.
class Crc32c {
public:
    static uint32_t Compute(const uint8_t* data, size_t length);
};

}  // namespace stilbrook::mongoserver
