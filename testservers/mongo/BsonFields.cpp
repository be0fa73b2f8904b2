/*
 * Looks up one named field in a BSON command document and converts it to a C++ type. Absence is a
 * normal result, while a wrong type throws in some readers and counts as absent in others. Payload
 * falls back to String.
 */
#include "BsonFields.h"

#include "CommandError.h"

namespace stilbrook::mongoserver {

// Missing and null both give nullopt. A bool reads as 0 or 1, and a double loses its fraction, so
// 2.9 gives 2.
std::optional<int64_t> BsonFields::Integer(const bson_t* doc, const char* field) {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, doc, field)) return std::nullopt;
    switch (bson_iter_type(&it)) {
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_BOOL:
            return bson_iter_as_int64(&it);
        case BSON_TYPE_NULL:
            return std::nullopt;
        default:
            throw CommandError::TypeMismatch(std::string("BSON field '") + field + "' must be a number");
    }
}

// The fallback covers only a missing field; an explicit null reads as false even when fallback is
// true.
bool BsonFields::Boolean(const bson_t* doc, const char* field, bool fallback) {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, doc, field)) return fallback;
    return bson_iter_as_bool(&it);
}

// A field of another type counts as absent and does not throw.
std::optional<std::string> BsonFields::String(const bson_t* doc, const char* field) {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, doc, field) || !BSON_ITER_HOLDS_UTF8(&it)) return std::nullopt;
    uint32_t length;
    const char* s = bson_iter_utf8(&it, &length);
    return std::string(s, length);
}

bool BsonFields::Document(const bson_t* doc, const char* field, bson_t& out) {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, doc, field)) return false;
    if (!BSON_ITER_HOLDS_DOCUMENT(&it) && !BSON_ITER_HOLDS_ARRAY(&it)) {
        if (BSON_ITER_HOLDS_NULL(&it)) return false;
        throw CommandError::TypeMismatch(std::string("BSON field '") + field + "' must be an object");
    }
    // The view borrows the bytes of doc, so out must not be used after doc is gone.
    const bson_value_t* v = bson_iter_value(&it);
    return bson_init_static(&out, v->value.v_doc.data, v->value.v_doc.data_len);
}

std::optional<std::string> BsonFields::Payload(const bson_t* doc, const char* field) {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, doc, field)) return std::nullopt;
    if (BSON_ITER_HOLDS_BINARY(&it)) {
        uint32_t length;
        const uint8_t* data;
        bson_iter_binary(&it, nullptr, &length, &data);
        return std::string(reinterpret_cast<const char*>(data), length);
    }
    return String(doc, field);
}

// The -1 lets libbson measure the field name itself.
void BsonFields::AppendBinary(bson_t* doc, const char* field, const std::string& bytes) {
    bson_append_binary(doc, field, -1, BSON_SUBTYPE_BINARY, reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<uint32_t>(bytes.size()));
}

}  // namespace stilbrook::mongoserver
