#pragma once

#include <cstddef>
#include <string>

namespace stilbrook {

class TDataReader;

/// Where the rows of an item come from, as the engine uses it: prepared once
/// before the item, then read through its reader. What the source is and
/// how its columns were chosen stays with whoever configured it.
class TItemSource {
public:
    virtual ~TItemSource() = default;

    /// Before the item runs: settles its columns and readies the reader.
    virtual void PrepareConvert() = 0;
    /// The reader of the prepared item, not opened yet (owned by the source).
    virtual TDataReader& DataReader() = 0;
    /// What the item reads, for the item's trace.
    virtual std::string GetDescription() const = 0;
    /// The columns the item takes, and the columns the source has: named
    /// when the target has too few fields for them.
    virtual std::size_t SelectedColumnCount() const = 0;
    virtual std::size_t OriginColumnCount() const = 0;
};

}  // namespace stilbrook
