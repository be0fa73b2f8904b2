#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace stilbrook::tds {

/// Growable byte buffer with the little-endian writers the token stream needs.
/// Positions returned by Size() can be patched later, which lets encoders
/// write a length prefix before they know the length.
class TdsBuffer {
public:
    void U8(uint8_t v) { data_.push_back(static_cast<char>(v)); }
    void U16(uint16_t v) { Put(&v, 2); }
    void U32(uint32_t v) { Put(&v, 4); }
    void U64(uint64_t v) { Put(&v, 8); }
    void I32(int32_t v) { Put(&v, 4); }
    void U16BE(uint16_t v) {
        U8(static_cast<uint8_t>(v >> 8));
        U8(static_cast<uint8_t>(v));
    }
    void U32BE(uint32_t v) {
        U16BE(static_cast<uint16_t>(v >> 16));
        U16BE(static_cast<uint16_t>(v));
    }
    void Bytes(const void* p, size_t n) { data_.append(static_cast<const char*>(p), n); }
    void Bytes(std::string_view s) { data_.append(s); }
    void Zeros(size_t n) { data_.append(n, '\0'); }

    void PatchU16(size_t pos, uint16_t v) { std::memcpy(&data_[pos], &v, 2); }
    void PatchU32(size_t pos, uint32_t v) { std::memcpy(&data_[pos], &v, 4); }
    void PatchU64(size_t pos, uint64_t v) { std::memcpy(&data_[pos], &v, 8); }

    size_t Size() const { return data_.size(); }
    void Truncate(size_t n) { data_.resize(n); }
    void Clear() { data_.clear(); }
    const char* Data() const { return data_.data(); }
    std::string& Raw() { return data_; }

private:
    // The wire order is little-endian and so is every host we build for.
    void Put(const void* p, size_t n) { data_.append(static_cast<const char*>(p), n); }

    std::string data_;
};

}  // namespace stilbrook::tds
