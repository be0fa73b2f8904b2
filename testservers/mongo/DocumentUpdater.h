#pragma once

#include "OwnedBson.h"

#include <bson/bson.h>

namespace stilbrook::mongoserver {

/// Applies the "u" part of an update statement: a replacement document or
/// the operators $set, $unset, $inc, $mul, $min, $max, $rename, $currentDate,
/// $setOnInsert, $push, $addToSet and $pull (dotted paths allowed).
class DocumentUpdater {
public:
    /// Throws CommandError for pipelines, unknown or mixed operators.
    explicit DocumentUpdater(const bson_t* update);

    bool IsReplacement() const { return replacement_; }
    /// The updated document. forInsert applies $setOnInsert as an upsert does.
    /// _id is kept from original; changing it throws ImmutableField.
    OwnedBson Apply(const bson_t* original, bool forInsert) const;

private:
    OwnedBson ApplyReplacement(const bson_t* original) const;
    OwnedBson ApplyOperators(const bson_t* original, bool forInsert) const;

    OwnedBson update_;
    bool replacement_ = true;
};

}  // namespace stilbrook::mongoserver
