#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook::mongoserver {

/// The entries of a unique index: key bytes -> document position. Open
/// addressing in one flat array, because a node-based map spends most of an
/// insert on cache misses and allocations once it holds a million keys.
class KeyTable {
public:
    /// The position stored under key, or 0 (positions start at 1).
    uint64_t Find(std::string_view key) const;
    /// Stores key -> seq; false, changing nothing, when key is present.
    bool Insert(std::string key, uint64_t seq);
    /// Removes key when it maps to seq.
    void Erase(std::string_view key, uint64_t seq);
    size_t Size() const { return size_; }

private:
    static constexpr uint64_t kEmpty = 0;
    static constexpr uint64_t kErased = UINT64_MAX;

    struct Slot {
        uint64_t hash = 0;
        uint64_t seq = kEmpty;
        std::string key;
    };

    /// The slot holding key, or the slot where it would go.
    size_t Probe(std::string_view key, uint64_t hash) const;
    void Grow();

    std::vector<Slot> slots_;
    size_t size_ = 0;
    size_t occupied_ = 0;  // entries and erased markers: both lengthen probes
};

}  // namespace stilbrook::mongoserver
