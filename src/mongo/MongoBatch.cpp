#include "mongo/MongoBatch.h"

#include <bson/bson.h>

#include <algorithm>

namespace stilbrook {

/// The views handed to the driver. (The element type names a struct of its
/// own: bson_t carries an alignment attribute that template arguments drop.)
struct TMongoBatch::ViewSlots {
    struct Slot {
        bson_t Document;
    };
    std::vector<Slot> Slots;
};

TMongoBatch::TMongoBatch() : slots_(std::make_unique<ViewSlots>()) {}

TMongoBatch::~TMongoBatch() = default;

void TMongoBatch::Add(const bson_t* document) {
    starts_.push_back(bytes_.size());
    const std::uint8_t* data = bson_get_data(document);
    bytes_.insert(bytes_.end(), data, data + document->len);
}

void TMongoBatch::Append(const TMongoBatch& other) {
    const std::size_t offset = bytes_.size();
    for (std::size_t start : other.starts_) starts_.push_back(offset + start);
    bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
}

void TMongoBatch::Swap(TMongoBatch& other) noexcept {
    bytes_.swap(other.bytes_);
    starts_.swap(other.starts_);
    slots_.swap(other.slots_);
    pointers_.swap(other.pointers_);
}

void TMongoBatch::DropFront(std::size_t count) {
    if (count >= starts_.size()) {
        Clear();
        return;
    }
    // Only after a refused document: the rest moves to the front.
    std::size_t cut = starts_[count];
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(cut));
    starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(count));
    for (auto& start : starts_) start -= cut;
}

void TMongoBatch::Clear() {
    bytes_.clear();
    starts_.clear();
}

void TMongoBatch::View(std::size_t index, _bson_t* view) const {
    std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] : bytes_.size();
    bson_init_static(view, bytes_.data() + starts_[index], end - starts_[index]);
}

const std::vector<const _bson_t*>& TMongoBatch::Views() {
    // Sized before the views are made: they must not move afterwards.
    slots_->Slots.resize(starts_.size());
    pointers_.resize(starts_.size());
    for (std::size_t i = 0; i < starts_.size(); ++i) {
        View(i, &slots_->Slots[i].Document);
        pointers_[i] = &slots_->Slots[i].Document;
    }
    return pointers_;
}

}  // namespace stilbrook
