#pragma once

#include <bson/bson.h>

#include <cstdint>
#include <optional>
#include <string>

namespace stilbrook::mongoserver {

/// Typed reads of command fields, lenient about numeric types as MongoDB is.
class BsonFields {
public:
    static std::optional<int64_t> Integer(const bson_t* doc, const char* field);
    static bool Boolean(const bson_t* doc, const char* field, bool fallback = false);
    static std::optional<std::string> String(const bson_t* doc, const char* field);
    /// A sub-document (or array) as a read-only view; false when absent.
    static bool Document(const bson_t* doc, const char* field, bson_t& out);
    /// The raw bytes of a binary or string field (SASL payloads come as either).
    static std::optional<std::string> Payload(const bson_t* doc, const char* field);
    static void AppendBinary(bson_t* doc, const char* field, const std::string& bytes);
};

}  // namespace stilbrook::mongoserver
