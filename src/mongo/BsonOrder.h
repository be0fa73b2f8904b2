#pragma once

// Internal to the code that reads collections back: libbson's value type is
// in its interface.

#include <bson/bson.h>

namespace stilbrook {

/// The order in which MongoDB sorts values under its simple collation: by
/// type group first (null, numbers, strings, documents, arrays, binary,
/// ObjectId, boolean, date, ...), then within the group: numbers by value
/// whatever their type, strings by their UTF-8 bytes, documents field by
/// field, binary by length, subtype and bytes.
class TBsonOrder {
public:
    /// Below 0, 0 or above 0 as `a` sorts before, with or after `b`. Two
    /// values of one rank may still differ (the int32 5 and the double 5).
    static int Compare(const bson_value_t& a, const bson_value_t& b);
    static int CompareDocuments(const bson_t* a, const bson_t* b);

private:
    static int Rank(bson_type_t type);
    static int CompareSameRank(const bson_value_t& a, const bson_value_t& b);
    static int CompareNumbers(const bson_value_t& a, const bson_value_t& b);
    static long double AsLongDouble(const bson_value_t& value);
};

}  // namespace stilbrook
