/*
 * Saves the whole storage to one file and loads it back. The file is a plain run of BSON
 * documents: a format header, then for each collection a description with its indexes and document
 * count, followed by that many documents. There are no separators, because a BSON document begins
 * with its own length, so Load must read in exactly the order Save writes. Save holds the storage
 * lock shared, Load holds it exclusively.
 */
#include "Snapshot.h"

#include "BsonFields.h"
#include "OwnedBson.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <mutex>
#include <shared_mutex>
#include <stdexcept>

namespace stilbrook::mongoserver {

namespace {

constexpr const char* kFormat = "stilbrook mongo-test-server snapshot";

// Writes the complete encoding, including the leading length that Reader::Next relies on.
void Write(std::ofstream& out, const bson_t* doc) {
    out.write(reinterpret_cast<const char*>(bson_get_data(doc)), doc->len);
}

// The count is what tells Load where this collection's documents end and the next description
// begins.
OwnedBson Describe(const std::string& db, const std::string& name, const Collection& collection) {
    OwnedBson header;
    BSON_APPEND_UTF8(header.get(), "db", db.c_str());
    BSON_APPEND_UTF8(header.get(), "collection", name.c_str());
    bson_t indexes;
    BSON_APPEND_ARRAY_BEGIN(header.get(), "indexes", &indexes);
    uint32_t i = 0;
    for (const auto& index : collection.Indexes()) {
        bson_t definition;
        std::string key = std::to_string(i++);
        BSON_APPEND_DOCUMENT_BEGIN(&indexes, key.c_str(), &definition);
        BSON_APPEND_UTF8(&definition, "name", index.name.c_str());
        BsonView keySpec(index.keySpec);
        BSON_APPEND_DOCUMENT(&definition, "key", keySpec.get());
        BSON_APPEND_BOOL(&definition, "unique", index.unique);
        BSON_APPEND_BOOL(&definition, "sparse", index.sparse);
        // libbson requires a nested document to be closed before its parent is appended to again.
        bson_append_document_end(&indexes, &definition);
    }
    bson_append_array_end(header.get(), &indexes);
    BSON_APPEND_INT64(header.get(), "count", static_cast<int64_t>(collection.Size()));
    return header;
}

/// Reads documents one after another out of the loaded file.
class Reader {
public:
    // Holds only a view, and Next returns views into the same bytes, so the loaded data must
    // outlive both.
    explicit Reader(std::string_view data) : data_(data) {}
    bool AtEnd() const { return pos_ == data_.size(); }
    std::string_view Next() {
        // 5 bytes is the smallest BSON document, a 4-byte length and a closing zero. Calling Next
        // at the end of the data therefore throws as well.
        if (data_.size() - pos_ < 5) throw std::runtime_error("snapshot is truncated");
        const auto* p = reinterpret_cast<const uint8_t*>(data_.data() + pos_);
        // BSON lengths are little-endian; assembling them from bytes works on any host. 2A 01 00
        // 00 gives 42 + 256 = 298. The cast keeps the top byte from being shifted into the sign
        // bit of an int.
        uint32_t length = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
        // Compared with what is left, not added to pos_, so a huge length cannot overflow the
        // check.
        if (length < 5 || length > data_.size() - pos_) throw std::runtime_error("snapshot is damaged");
        std::string_view doc(data_.data() + pos_, length);
        pos_ += length;
        return doc;
    }

private:
    std::string_view data_;
    size_t pos_ = 0;
};

// A header without "indexes" is accepted and adds none. The `_id_` entry and entries without a key
// are skipped.
void LoadIndexes(Collection& collection, const bson_t* header) {
    bson_t indexes;
    if (!BsonFields::Document(header, "indexes", indexes)) return;
    bson_iter_t it;
    bson_iter_init(&it, &indexes);
    while (bson_iter_next(&it)) {
        const bson_value_t* v = bson_iter_value(&it);
        bson_t definition, key;
        bson_init_static(&definition, v->value.v_doc.data, v->value.v_doc.data_len);
        IndexDefinition index;
        index.name = BsonFields::String(&definition, "name").value_or("");
        if (index.name == "_id_" || !BsonFields::Document(&definition, "key", key)) continue;
        // `key` only views the header's bytes, so the definition gets its own copy.
        index.keySpec.assign(reinterpret_cast<const char*>(bson_get_data(&key)), key.len);
        bson_iter_t field;
        // Collects just the field names, in key order: {a: 1, b: -1} gives "a" and "b", while the
        // directions remain in keySpec.
        bson_iter_init(&field, &key);
        while (bson_iter_next(&field)) index.fields.emplace_back(bson_iter_key(&field));
        index.unique = BsonFields::Boolean(&definition, "unique");
        index.sparse = BsonFields::Boolean(&definition, "sparse");
        collection.CreateIndex(index);
    }
}

}  // namespace

// Everything goes to a ".tmp" file beside the target first, so an error while writing leaves the
// previous snapshot as it was.
void Snapshot::Save(Storage& storage, const std::string& path) {
    std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temporary);
        OwnedBson header;
        BSON_APPEND_UTF8(header.get(), "format", kFormat);
        BSON_APPEND_INT32(header.get(), "version", 1);
        Write(out, header.get());
        // Held across all collections, so that each count written matches the documents that
        // follow it.
        std::shared_lock lock(storage.Mutex());
        for (const auto& [db, collections] : storage.Databases()) {
            for (const auto& [name, collection] : collections) {
                Write(out, Describe(db, name, *collection).get());
                collection->Scan([&](uint64_t, const StoredDocument& doc) {
                    out.write(doc->data(), static_cast<std::streamsize>(doc->size()));
                    return true;
                });
            }
        }
        // Forces buffered bytes out, so that a full disk shows in the stream state before the old
        // file is replaced.
        out.flush();
        if (!out) throw std::runtime_error("writing " + temporary + " failed");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot replace " + path);
}

// A file that cannot be opened or is empty leaves the storage unchanged, which lets a first start
// work without one. An exception part-way leaves the collections read so far in place; Run does
// not catch it, so the server neither listens nor saves.
void Snapshot::Load(Storage& storage, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::ostringstream content;
    content << in.rdbuf();
    // Owns the bytes behind the reader and its views, so it must live until the loop ends.
    const std::string data = content.str();
    Reader reader(data);
    if (reader.AtEnd()) return;
    BsonView header(reader.Next());
    // A missing "format" compares unequal too, so it is rejected in the same way.
    if (!header.Valid() || BsonFields::String(header.get(), "format") != kFormat) {
        throw std::runtime_error(path + " is not a mongo-test-server snapshot");
    }
    std::unique_lock lock(storage.Mutex());
    while (!reader.AtEnd()) {
        BsonView description(reader.Next());
        auto db = BsonFields::String(description.get(), "db");
        auto name = BsonFields::String(description.get(), "collection");
        auto count = BsonFields::Integer(description.get(), "count");
        if (!db || !name || !count) throw std::runtime_error(path + " has a damaged collection entry");
        Collection& collection = storage.Obtain(*db, *name);
        LoadIndexes(collection, description.get());
        // Uses up exactly `count` documents, which leaves the reader at the next description or at
        // the end.
        for (int64_t i = 0; i < *count; ++i) {
            auto doc = reader.Next();
            collection.Insert(MakeStored(reinterpret_cast<const uint8_t*>(doc.data()), doc.size()));
        }
    }
}

}  // namespace stilbrook::mongoserver
