#pragma once

#include "OwnedBson.h"

#include <bson/bson.h>

#include <vector>

namespace stilbrook::mongoserver {

/// The aggregation stages clients use for counting and simple reports:
/// $match, $sort, $skip, $limit, $count, $project and $group with the
/// accumulators $sum, $min, $max, $first, $last, $avg.
class AggregationPipeline {
public:
    /// Throws CommandError for unknown stages.
    explicit AggregationPipeline(const bson_t* pipeline);

    std::vector<StoredDocument> Run(std::vector<StoredDocument> docs) const;

private:
    static std::vector<StoredDocument> RunStage(const bson_t* stage, std::vector<StoredDocument> docs);
    static std::vector<StoredDocument> Group(const bson_t* definition, const std::vector<StoredDocument>& docs);
    static std::vector<StoredDocument> CountStage(const bson_value_t& field, size_t count);

    OwnedBson pipeline_;
};

}  // namespace stilbrook::mongoserver
