#pragma once

#include <bson/bson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace stilbrook::mongoserver {

/// Owns one heap-allocated bson_t.
class OwnedBson {
public:
    OwnedBson() : doc_(bson_new()) {}
    /// Takes ownership of a document made by bson_new()/bson_copy().
    explicit OwnedBson(bson_t* adopted) : doc_(adopted) {}
    ~OwnedBson() { Reset(); }
    OwnedBson(OwnedBson&& other) noexcept : doc_(other.doc_) { other.doc_ = nullptr; }
    OwnedBson& operator=(OwnedBson&& other) noexcept {
        if (this != &other) {
            Reset();
            doc_ = other.doc_;
            other.doc_ = nullptr;
        }
        return *this;
    }
    OwnedBson(const OwnedBson&) = delete;
    OwnedBson& operator=(const OwnedBson&) = delete;

    bson_t* get() const { return doc_; }
    const uint8_t* Data() const { return bson_get_data(doc_); }
    uint32_t Size() const { return doc_->len; }
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(Data()), Size()); }

private:
    void Reset() {
        if (doc_) bson_destroy(doc_);
        doc_ = nullptr;
    }
    bson_t* doc_;
};

/// A read-only bson_t over bytes owned elsewhere; libbson needs no cleanup for it.
class BsonView {
public:
    BsonView() { bson_init(&doc_); }
    BsonView(const uint8_t* data, size_t length) : valid_(bson_init_static(&doc_, data, length)) {
        if (!valid_) bson_init(&doc_);  // an empty document rather than garbage
    }
    explicit BsonView(std::string_view bytes)
        : BsonView(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) {}
    BsonView(const BsonView&) = delete;
    BsonView& operator=(const BsonView&) = delete;

    bool Valid() const { return valid_; }
    const bson_t* get() const { return &doc_; }

private:
    bson_t doc_;
    bool valid_ = true;
};

/// A stored document: the raw BSON bytes exactly as the client sent them.
/// Shared so that cursors can keep reading after the collection changed.
using StoredDocument = std::shared_ptr<const std::string>;

inline StoredDocument MakeStored(const uint8_t* data, size_t length) {
    return std::make_shared<const std::string>(reinterpret_cast<const char*>(data), length);
}

}  // namespace stilbrook::mongoserver
