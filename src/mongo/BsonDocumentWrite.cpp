// TBsonDocument: adding, replacing and removing items.

#include <climits>
#include <utility>

#include "mongo/BsonAccess.h"
#include "mongo/BsonDocument.h"
#include "mongo/ObjectIdSource.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

int Length(std::string_view text) {
    if (text.size() > INT_MAX) {
        throw EStilbrook("BSON text of " + std::to_string(text.size()) + " bytes is too long");
    }
    return static_cast<int>(text.size());
}

// BSON keys end at a NUL byte, so one inside would silently cut the key.
int KeyLength(std::string_view key) {
    if (key.find('\0') != std::string_view::npos) {
        throw EStilbrook("A BSON key cannot hold a NUL character");
    }
    return Length(key);
}

void CheckAppended(bool appended, std::string_view key) {
    if (!appended) {
        throw EStilbrook("Cannot add " + Quoted(key) + " to the BSON document: it would exceed the BSON size limit");
    }
}

bool SameKey(const bson_iter_t& iter, std::string_view key) {
    return std::string_view(bson_iter_key(&iter), bson_iter_key_len(&iter)) == key;
}

// Rebuilds the document only when the key is already there: the new value
// takes the place of the first old one and later duplicates are dropped.
template <typename AppendValue>
void SetWith(TBsonDocument& document, std::string_view key, AppendValue append) {
    bson_t* raw = TBsonAccess::Raw(document);
    bson_iter_t iter;
    if (!bson_iter_init_find_w_len(&iter, raw, key.data(), KeyLength(key))) {
        CheckAppended(append(raw), key);
        return;
    }
    TBsonDocument rebuilt;
    bson_t* target = TBsonAccess::Raw(rebuilt);
    bool placed = false;
    bson_iter_init(&iter, raw);
    while (bson_iter_next(&iter)) {
        if (!SameKey(iter, key)) {
            CheckAppended(bson_append_iter(target, bson_iter_key(&iter), bson_iter_key_len(&iter), &iter), key);
        } else if (!placed) {
            CheckAppended(append(target), key);
            placed = true;
        }
    }
    document = std::move(rebuilt);
}

// libbson reads the appended document while growing the target, so a
// document appended to itself goes through a copy.
const bson_t* Source(const TBsonDocument& value, const TBsonDocument& target, TBsonDocument& copy) {
    if (&value != &target) {
        return TBsonAccess::Raw(value);
    }
    copy = value.Clone();
    return TBsonAccess::Raw(copy);
}

}  // namespace

void TBsonDocument::AppendUtf8(std::string_view key, std::string_view value) {
    CheckAppended(bson_append_utf8(Handle(), key.data(), KeyLength(key), value.data(), Length(value)), key);
}

void TBsonDocument::AppendInt32(std::string_view key, std::int32_t value) {
    CheckAppended(bson_append_int32(Handle(), key.data(), KeyLength(key), value), key);
}

void TBsonDocument::AppendInt64(std::string_view key, std::int64_t value) {
    CheckAppended(bson_append_int64(Handle(), key.data(), KeyLength(key), value), key);
}

void TBsonDocument::AppendDouble(std::string_view key, double value) {
    CheckAppended(bson_append_double(Handle(), key.data(), KeyLength(key), value), key);
}

void TBsonDocument::AppendBool(std::string_view key, bool value) {
    CheckAppended(bson_append_bool(Handle(), key.data(), KeyLength(key), value), key);
}

void TBsonDocument::AppendDateTime(std::string_view key, std::int64_t unixMilliseconds) {
    CheckAppended(bson_append_date_time(Handle(), key.data(), KeyLength(key), unixMilliseconds), key);
}

void TBsonDocument::AppendNull(std::string_view key) {
    CheckAppended(bson_append_null(Handle(), key.data(), KeyLength(key)), key);
}

void TBsonDocument::AppendDecimal128FromString(std::string_view key, std::string_view text) {
    bson_decimal128_t value;
    if (!bson_decimal128_from_string_w_len(text.data(), Length(text), &value)) {
        throw EStilbrook("'" + std::string(text) + "' is not a valid Decimal128 value");
    }
    CheckAppended(bson_append_decimal128(Handle(), key.data(), KeyLength(key), &value), key);
}

bool TBsonDocument::TryAppendDecimal128(std::string_view key, std::string_view text) {
    bson_decimal128_t value;
    if (!bson_decimal128_from_string_w_len(text.data(), Length(text), &value)) return false;
    CheckAppended(bson_append_decimal128(Handle(), key.data(), KeyLength(key), &value), key);
    return true;
}

void TBsonDocument::AppendObjectId(std::string_view key, std::span<const std::uint8_t, 12> bytes) {
    bson_oid_t oid;
    bson_oid_init_from_data(&oid, bytes.data());
    CheckAppended(bson_append_oid(Handle(), key.data(), KeyLength(key), &oid), key);
}

void TBsonDocument::AppendNewObjectId(std::string_view key) {
    bson_oid_t oid;
    bson_oid_init(&oid, nullptr);
    CheckAppended(bson_append_oid(Handle(), key.data(), KeyLength(key), &oid), key);
}

void TBsonDocument::AppendNewObjectId(std::string_view key, const TObjectIdSource& source) {
    bson_oid_t oid;
    bson_oid_init(&oid, source.Context());
    CheckAppended(bson_append_oid(Handle(), key.data(), KeyLength(key), &oid), key);
}

void TBsonDocument::AppendObjectIdFromHex(std::string_view key, std::string_view hex) {
    if (!bson_oid_is_valid(hex.data(), hex.size()) || hex.size() != 24) {
        throw EStilbrook("'" + std::string(hex) + "' is not a valid ObjectId");
    }
    bson_oid_t oid;
    bson_oid_init_from_string(&oid, std::string(hex).c_str());
    CheckAppended(bson_append_oid(Handle(), key.data(), KeyLength(key), &oid), key);
}

void TBsonDocument::AppendBinary(std::string_view key, std::uint8_t subtype, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > INT32_MAX) {
        throw EStilbrook("Binary value of " + Quoted(key) + " is too long");
    }
    // No bytes may come without an address; not every libbson takes a null one.
    static const std::uint8_t kNoBytes = 0;
    const std::uint8_t* data = bytes.empty() ? &kNoBytes : bytes.data();
    CheckAppended(bson_append_binary(Handle(), key.data(), KeyLength(key), static_cast<bson_subtype_t>(subtype),
                                     data, static_cast<uint32_t>(bytes.size())),
                  key);
}

void TBsonDocument::AppendDocument(std::string_view key, const TBsonDocument& value) {
    TBsonDocument copy;
    CheckAppended(bson_append_document(Handle(), key.data(), KeyLength(key), Source(value, *this, copy)), key);
}

void TBsonDocument::AppendArray(std::string_view key, const TBsonDocument& value) {
    TBsonDocument copy;
    CheckAppended(bson_append_array(Handle(), key.data(), KeyLength(key), Source(value, *this, copy)), key);
}

void TBsonDocument::AppendFieldsOf(const TBsonDocument& fields, const std::string& prefix) {
    bson_iter_t field;
    if (!bson_iter_init(&field, fields.Handle())) return;
    while (bson_iter_next(&field)) {
        std::string key = prefix + bson_iter_key(&field);
        CheckAppended(bson_append_iter(Handle(), key.c_str(), static_cast<int>(key.size()), &field), key);
    }
}

void TBsonDocument::SetUtf8(std::string_view key, std::string_view value) {
    SetWith(*this, key, [&](bson_t* b) {
        return bson_append_utf8(b, key.data(), KeyLength(key), value.data(), Length(value));
    });
}

void TBsonDocument::SetInt32(std::string_view key, std::int32_t value) {
    SetWith(*this, key, [&](bson_t* b) { return bson_append_int32(b, key.data(), KeyLength(key), value); });
}

void TBsonDocument::SetInt64(std::string_view key, std::int64_t value) {
    SetWith(*this, key, [&](bson_t* b) { return bson_append_int64(b, key.data(), KeyLength(key), value); });
}

void TBsonDocument::SetDouble(std::string_view key, double value) {
    SetWith(*this, key, [&](bson_t* b) { return bson_append_double(b, key.data(), KeyLength(key), value); });
}

void TBsonDocument::SetBool(std::string_view key, bool value) {
    SetWith(*this, key, [&](bson_t* b) { return bson_append_bool(b, key.data(), KeyLength(key), value); });
}

void TBsonDocument::SetDateTime(std::string_view key, std::int64_t unixMilliseconds) {
    SetWith(*this, key, [&](bson_t* b) {
        return bson_append_date_time(b, key.data(), KeyLength(key), unixMilliseconds);
    });
}

void TBsonDocument::SetNull(std::string_view key) {
    SetWith(*this, key, [&](bson_t* b) { return bson_append_null(b, key.data(), KeyLength(key)); });
}

void TBsonDocument::SetDocument(std::string_view key, const TBsonDocument& value) {
    TBsonDocument copy;
    const bson_t* source = Source(value, *this, copy);
    SetWith(*this, key, [&](bson_t* b) { return bson_append_document(b, key.data(), KeyLength(key), source); });
}

void TBsonDocument::SetArray(std::string_view key, const TBsonDocument& value) {
    TBsonDocument copy;
    const bson_t* source = Source(value, *this, copy);
    SetWith(*this, key, [&](bson_t* b) { return bson_append_array(b, key.data(), KeyLength(key), source); });
}

bool TBsonDocument::Remove(std::string_view key) {
    if (!Has(key)) {
        return false;
    }
    TBsonDocument rebuilt;
    bson_iter_t iter;
    bson_iter_init(&iter, Handle());
    while (bson_iter_next(&iter)) {
        if (!SameKey(iter, key)) {
            CheckAppended(bson_append_iter(rebuilt.Handle(), bson_iter_key(&iter), bson_iter_key_len(&iter), &iter),
                          key);
        }
    }
    *this = std::move(rebuilt);
    return true;
}

void TBsonDocument::Merge(const TBsonDocument& other) {
    TBsonDocument copy;
    bson_iter_t iter;
    bson_iter_init(&iter, Source(other, *this, copy));
    while (bson_iter_next(&iter)) {
        const std::string_view key(bson_iter_key(&iter), bson_iter_key_len(&iter));
        SetWith(*this, key, [&](bson_t* b) { return bson_append_iter(b, key.data(), KeyLength(key), &iter); });
    }
}

void TBsonDocument::MergeJson(std::string_view json) { Merge(FromJson(json)); }

}  // namespace stilbrook
