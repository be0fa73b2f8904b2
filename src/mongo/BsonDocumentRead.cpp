// TBsonDocument: looking items up.

#include <climits>
#include <cmath>

#include "mongo/BsonAccess.h"
#include "mongo/BsonDocument.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

// Leaves `iter` on the first top-level item with this key, so a later duplicate is never seen, and
// a dot in the key is no path. libbson takes the length as an int; a longer key counts as not
// found instead of wrapping in the cast.
bool Find(const bson_t* raw, std::string_view key, bson_iter_t& iter) {
    return key.size() <= INT_MAX && bson_iter_init_find_w_len(&iter, raw, key.data(), static_cast<int>(key.size()));
}

[[noreturn]] void ThrowMissing(std::string_view key) {
    throw EStilbrook("The BSON document has no item \"" + std::string(key) + "\"");
}

[[noreturn]] void ThrowWrongType(std::string_view key, std::string_view wanted) {
    throw EStilbrook("The BSON item \"" + std::string(key) + "\" is not " + std::string(wanted));
}

// Wants exactly `type` and converts nothing, so a stored null raises the wrong-type error, not the
// missing one. The iterator it returns still points into `raw`'s bytes: use it before that
// document changes or goes away.
bson_iter_t FindOfType(const bson_t* raw, std::string_view key, bson_type_t type, std::string_view wanted) {
    bson_iter_t iter;
    if (!Find(raw, key, iter)) {
        ThrowMissing(key);
    }
    if (bson_iter_type(&iter) != type) {
        ThrowWrongType(key, wanted);
    }
    return iter;
}

// `iter` must already stand on a document or an array, since whatever is not a document is read as
// an array. `GetDocument` and `GetArray` ensure this through `FindOfType`.
TBsonDocument Embedded(const bson_iter_t& iter) {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (BSON_ITER_HOLDS_DOCUMENT(&iter)) {
        bson_iter_document(&iter, &length, &data);
    } else {
        bson_iter_array(&iter, &length, &data);
    }
    return TBsonDocument::FromBytes(data, length);
}

}  // namespace

// Looks at the key alone, so an item holding null counts as present.
bool TBsonDocument::Has(std::string_view key) const {
    bson_iter_t iter;
    return Find(Handle(), key, iter);
}

bool TBsonDocument::IsEmpty() const { return bson_empty(Handle()); }

std::size_t TBsonDocument::Count() const { return bson_count_keys(Handle()); }

// Top-level keys in document order, a duplicate listed once per occurrence.
std::vector<std::string> TBsonDocument::Keys() const {
    std::vector<std::string> keys;
    bson_iter_t iter;
    bson_iter_init(&iter, Handle());
    while (bson_iter_next(&iter)) {
        keys.emplace_back(bson_iter_key(&iter), bson_iter_key_len(&iter));
    }
    return keys;
}

// `None` means the key is missing; a stored null gives its own type. The cast needs `TBsonType` to
// use the same numbers as `bson_type_t`.
TBsonType TBsonDocument::TypeOf(std::string_view key) const {
    bson_iter_t iter;
    return Find(Handle(), key, iter) ? static_cast<TBsonType>(bson_iter_type(&iter)) : TBsonType::None;
}

std::string TBsonDocument::GetString(std::string_view key) const {
    const bson_iter_t iter = FindOfType(Handle(), key, BSON_TYPE_UTF8, "a text");
    uint32_t length = 0;
    const char* text = bson_iter_utf8(&iter, &length);
    // Built with the stored length, so a NUL inside the text does not cut it.
    return std::string(text, length);
}

// Accepts the int32, int64 and double types; a Decimal128, a boolean or a numeric text raises.
std::int64_t TBsonDocument::GetInt64(std::string_view key) const {
    bson_iter_t iter;
    if (!Find(Handle(), key, iter)) {
        ThrowMissing(key);
    }
    switch (bson_iter_type(&iter)) {
        case BSON_TYPE_INT32: return bson_iter_int32(&iter);
        case BSON_TYPE_INT64: return bson_iter_int64(&iter);
        case BSON_TYPE_DOUBLE: {
            // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2. The range test must
            // come before the cast, which is undefined for a double outside int64.
            const double value = std::trunc(bson_iter_double(&iter));
            // 2^63 itself is not representable as int64; NaN fails both tests.
            if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
                return static_cast<std::int64_t>(value);
            }
            ThrowWrongType(key, "a number within the 64-bit integer range");
        }
        default: ThrowWrongType(key, "a number");
    }
}

// An int64 beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992.
double TBsonDocument::GetDouble(std::string_view key) const {
    bson_iter_t iter;
    if (!Find(Handle(), key, iter)) {
        ThrowMissing(key);
    }
    switch (bson_iter_type(&iter)) {
        case BSON_TYPE_DOUBLE: return bson_iter_double(&iter);
        case BSON_TYPE_INT32: return bson_iter_int32(&iter);
        case BSON_TYPE_INT64: return static_cast<double>(bson_iter_int64(&iter));
        default: ThrowWrongType(key, "a number");
    }
}

bool TBsonDocument::GetBool(std::string_view key) const {
    const bson_iter_t iter = FindOfType(Handle(), key, BSON_TYPE_BOOL, "a boolean");
    return bson_iter_bool(&iter);
}

std::int64_t TBsonDocument::GetDateTime(std::string_view key) const {
    const bson_iter_t iter = FindOfType(Handle(), key, BSON_TYPE_DATE_TIME, "a date-time");
    return bson_iter_date_time(&iter);
}

TBsonDocument TBsonDocument::GetDocument(std::string_view key) const {
    return Embedded(FindOfType(Handle(), key, BSON_TYPE_DOCUMENT, "an embedded document"));
}

// The elements come back as a document's items, keyed by position: "0", "1" and so on.
TBsonDocument TBsonDocument::GetArray(std::string_view key) const {
    return Embedded(FindOfType(Handle(), key, BSON_TYPE_ARRAY, "an array"));
}

}  // namespace stilbrook
