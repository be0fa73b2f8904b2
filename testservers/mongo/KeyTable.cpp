/*
 * Linear probing over a power-of-two slot array: Probe walks from the key's hash to a match or the
 * first empty slot, and Find, Insert and Erase act on the seq found there. Erased slots keep a
 * marker so that later keys in the same run stay reachable, until Grow rebuilds the array without
 * them.
 */
#include "KeyTable.h"

#include <functional>

namespace stilbrook::mongoserver {

namespace {

uint64_t HashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

}  // namespace

size_t KeyTable::Probe(std::string_view key, uint64_t hash) const {
    // The mask needs a non-empty, power-of-two array, and the loop ends for an absent key only
    // because Insert's load limit leaves empty slots.
    size_t mask = slots_.size() - 1;
    size_t firstErased = SIZE_MAX;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.seq == kEmpty) return firstErased != SIZE_MAX ? firstErased : i;
        if (slot.seq == kErased) {
            if (firstErased == SIZE_MAX) firstErased = i;
        } else if (slot.hash == hash && slot.key == key) {
            return i;
        }
    }
}

uint64_t KeyTable::Find(std::string_view key) const {
    if (size_ == 0) return 0;
    const Slot& slot = slots_[Probe(key, HashOf(key))];
    return slot.seq == kErased ? 0 : slot.seq;
}

bool KeyTable::Insert(std::string key, uint64_t seq) {
    // Keep at most 70% of the slots taken so probes stay short.
    if ((occupied_ + 1) * 10 > slots_.size() * 7) Grow();
    uint64_t hash = HashOf(key);
    Slot& slot = slots_[Probe(key, hash)];
    if (slot.seq != kEmpty && slot.seq != kErased) return false;
    // Reusing an erased slot leaves the count alone, since its marker was already counted.
    if (slot.seq == kEmpty) ++occupied_;
    slot.hash = hash;
    slot.seq = seq;
    slot.key = std::move(key);
    ++size_;
    return true;
}

void KeyTable::Erase(std::string_view key, uint64_t seq) {
    if (size_ == 0) return;
    Slot& slot = slots_[Probe(key, HashOf(key))];
    // An absent key lands on an empty or erased slot, which a seq of 0 or UINT64_MAX would
    // otherwise match.
    if (slot.seq != seq || seq == kEmpty || seq == kErased) return;
    slot.seq = kErased;
    slot.key = std::string();
    --size_;
}

// With 16 slots and 11 taken, 7 live entries keep the size at 16 (80 > 80 fails), while 11 live
// entries raise it to 32.
void KeyTable::Grow() {
    // Double only when live entries need it; otherwise rebuilding just
    // clears the erased markers.
    size_t capacity = slots_.empty() ? 16 : slots_.size();
    while ((size_ + 1) * 10 > capacity * 5) capacity *= 2;
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(capacity);
    occupied_ = size_;
    size_t mask = capacity - 1;
    for (Slot& slot : old) {
        if (slot.seq == kEmpty || slot.seq == kErased) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].seq != kEmpty) i = (i + 1) & mask;
        slots_[i] = std::move(slot);
    }
}

}  // namespace stilbrook::mongoserver
