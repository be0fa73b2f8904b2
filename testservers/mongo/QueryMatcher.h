#pragma once

#include "OwnedBson.h"

#include <bson/bson.h>

#include <functional>
#include <string_view>
#include <vector>

namespace stilbrook::mongoserver {

/// Decides whether a document matches a MongoDB query filter. Supports
/// equality, $eq $ne $gt $gte $lt $lte $in $nin $exists $not $size $type $all
/// $elemMatch and $regex (ECMAScript syntax, options i and m) on dotted
/// paths, and $and $or $nor. Unknown operators are rejected up front so an
/// empty collection reports them too.
class QueryMatcher {
public:
    /// filter may be null (matches everything). Throws CommandError.
    explicit QueryMatcher(const bson_t* filter);

    bool Matches(const bson_t* doc) const;
    bool MatchesAll() const { return matchesAll_; }
    /// Top-level equality conditions (field: value or field: {$eq: value}),
    /// which an upsert copies into the new document.
    void AppendEqualities(bson_t* out) const;
    /// True when the filter is exactly {_id: <plain value>}, which an _id
    /// lookup answers without a scan.
    bool SingleId(bson_value_t& id) const;

private:
    using Predicate = std::function<bool(const bson_value_t&)>;

    static void Validate(const bson_t* filter);
    static void ValidateCondition(const char* field, const bson_value_t& condition);
    static bool MatchesExpression(const bson_t* filter, const bson_t* doc);
    static bool MatchesLogical(std::string_view op, const bson_value_t& clauses, const bson_t* doc);
    static bool MatchesField(std::string_view path, const bson_value_t& condition, const bson_t* doc);
    static bool MatchesOperators(const bson_t* operators, const std::vector<bson_value_t>& values);
    static bool MatchesOperator(std::string_view op, const bson_value_t& argument,
                                const std::vector<bson_value_t>& values);
    static bool MatchesRegex(const bson_value_t& argument, const bson_t* operators,
                             const std::vector<bson_value_t>& values);
    static bool MatchesAllOf(const bson_value_t& argument, const std::vector<bson_value_t>& values);
    static bool MatchesElement(const bson_value_t& argument, const std::vector<bson_value_t>& values);
    static bool AnyValue(const std::vector<bson_value_t>& values, const Predicate& predicate);
    static bool IsOperatorDocument(const bson_value_t& value);

    OwnedBson filter_;
    bool matchesAll_ = true;
};

}  // namespace stilbrook::mongoserver
