#pragma once

#include <string>

namespace stilbrook {

class TDataWriter;

/// Where the rows of an item go, as the engine uses it: prepared before the
/// item (in a one-target run, before its first item only), then written
/// through its writer.
class TItemTarget {
public:
    virtual ~TItemTarget() = default;

    /// Hands the writer the item's target and settings.
    virtual void PrepareConvert() = 0;
    /// The writer of the prepared target (owned by the target).
    virtual TDataWriter& DataWriter() const = 0;
    /// Whether the target's fields follow each item's columns: a later item
    /// of a one-target run then refreshes the writer's fields.
    virtual bool CanMapFields() const = 0;
    /// For the second and later items of a one-target run: the writer keeps
    /// its target and takes the fields configured for this item.
    virtual void RefreshAfterFirstItem() = 0;
    /// What the item writes to, for the item's trace.
    virtual std::string GetDescription() const = 0;
};

}  // namespace stilbrook
