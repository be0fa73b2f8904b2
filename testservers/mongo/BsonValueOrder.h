#pragma once

#include <bson/bson.h>

#include <string>

namespace stilbrook::mongoserver {

/// MongoDB's ordering of BSON values: first by type class (all numbers form
/// one class, as do string and symbol), then by value within the class.
class BsonValueOrder {
public:
    /// MongoDB's canonical rank of a BSON type (MinKey lowest, MaxKey highest).
    static int TypeRank(bson_type_t type);
    /// <0, 0, >0 like strcmp.
    static int Compare(const bson_value_t& a, const bson_value_t& b);
    static int CompareDocuments(const bson_t* a, const bson_t* b);
    static bool Equal(const bson_value_t& a, const bson_value_t& b) { return Compare(a, b) == 0; }
    static bool IsNumber(bson_type_t type);
    /// Appends bytes that are equal for two values exactly when Compare says
    /// they are equal (1, 1.0 and NumberLong(1) give the same key).
    static void AppendKey(const bson_value_t& value, std::string& out);
    static long double AsLongDouble(const bson_value_t& value);
    static bson_value_t Null();
};

}  // namespace stilbrook::mongoserver
