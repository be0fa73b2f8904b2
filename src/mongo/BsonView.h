#pragma once

#include <cstddef>
#include <cstdint>

namespace stilbrook {

/// The bytes of one BSON document owned by someone else (a cursor's reply, a
/// batch of documents), valid until its owner moves on.
struct TBsonView {
    const std::uint8_t* Data = nullptr;
    std::size_t Size = 0;
};

}  // namespace stilbrook
