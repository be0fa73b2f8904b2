#pragma once

#include <string>

namespace stilbrook {

/// One row of the table-to-collection map of an N-to-N session.
struct TItemMapItem {
    /// The destination name that stands for a new collection named after the table.
    static constexpr const char* kToBeCreated = "To Be Created";

    bool Selected = false;
    std::string SourceName;
    std::string DestName;

    bool operator==(const TItemMapItem& other) const = default;
};

}  // namespace stilbrook
