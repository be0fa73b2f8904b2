#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct _bson_t;  // a libbson document; reached only inside src/mongo

namespace stilbrook {

/// The documents of one insert waiting to be sent, in the order they were
/// written, one after the other in a buffer that is reused from batch to
/// batch (no allocation per document once it has grown).
class TMongoBatch {
public:
    TMongoBatch();
    ~TMongoBatch();
    TMongoBatch(const TMongoBatch&) = delete;
    TMongoBatch& operator=(const TMongoBatch&) = delete;

    void Add(const _bson_t* document);
    /// Adds the documents of `other` after these, in their order.
    void Append(const TMongoBatch& other);
    void Swap(TMongoBatch& other) noexcept;
    std::size_t Size() const { return starts_.size(); }
    bool Empty() const { return starts_.empty(); }
    /// The bytes of the documents waiting.
    std::size_t Bytes() const { return bytes_.size(); }
    /// Drops the first `count` documents (they were sent).
    void DropFront(std::size_t count);
    void Clear();
    /// Read-only views of the waiting documents, valid until the batch changes.
    const std::vector<const _bson_t*>& Views();
    /// Makes `view` a read-only view of document `index`, valid until the
    /// batch changes. (A view points into itself: it cannot be copied.)
    void View(std::size_t index, _bson_t* view) const;

private:
    struct ViewSlots;

    std::vector<std::uint8_t> bytes_;
    std::vector<std::size_t> starts_;
    std::unique_ptr<ViewSlots> slots_;
    std::vector<const _bson_t*> pointers_;
};

}  // namespace stilbrook
