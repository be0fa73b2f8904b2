/*
 * Tells whether two streams of documents hold the same content, and where they differ if a key
 * allows it. Compare first merges the streams: Advance reads a document, extracts its key and
 * checks that keys rise, and CompareByKey classes each key and has FirstDifference look into the
 * pairs. As soon as the keys prove unusable, GiveUpKey clears `ByKey`, which ends the merge.
 * Compare then opens both streams again and CompareWhole adds up a hash per document. Both ways
 * skip the same fields through Ignored and disregard the order of top-level fields.
 */
#include "mongo/ContentComparer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <bson/bson.h>

#include "mongo/BsonAccess.h"
#include "mongo/BsonOrder.h"
#include "mongo/ShellJsonWriter.h"

namespace stilbrook {

namespace {

// Each input is hashed once per seed, giving two 64-bit halves, so a chance match has to happen in
// both.
constexpr std::uint64_t kSeedA = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kSeedB = 0xC2B2AE3D27D4EB4FULL;

// Every step can be undone (xor with a shifted copy, multiplication by an odd number), so two
// different inputs never give the same output.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::uint64_t HashBytes(const std::uint8_t* data, std::size_t size, std::uint64_t seed) {
    std::uint64_t hash = seed ^ Mix(size);
    std::size_t i = 0;
    // Whole 8-byte words go first, copied with memcpy because the data need not be aligned. 19
    // bytes make two words and a tail of 3.
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, 8);
        hash = Mix(hash ^ word) + seed;
    }
    // The tail is at most 7 bytes, padded with zeros; mixing in its length as well as the total
    // size keeps padding apart from real zero bytes.
    std::uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    return Mix(hash ^ tail ^ (static_cast<std::uint64_t>(size - i) << 56));
}

/// Same type and same content: the int32 5 and the int64 5 differ, as they
/// would to a reader of the collection.
bool SameValue(const bson_value_t& a, const bson_value_t& b) {
    // The type decides which member of the value's union may be read, so it has to match before
    // anything else is looked at.
    if (a.value_type != b.value_type) return false;
    switch (a.value_type) {
        // Doubles are compared by their bits: a NaN equals the same NaN, which == would deny,
        // while 0.0 and -0.0 differ.
        case BSON_TYPE_DOUBLE: return std::memcmp(&a.value.v_double, &b.value.v_double, sizeof(double)) == 0;
        case BSON_TYPE_INT32: return a.value.v_int32 == b.value.v_int32;
        case BSON_TYPE_INT64: return a.value.v_int64 == b.value.v_int64;
        case BSON_TYPE_BOOL: return a.value.v_bool == b.value.v_bool;
        case BSON_TYPE_DATE_TIME: return a.value.v_datetime == b.value.v_datetime;
        case BSON_TYPE_OID: return std::memcmp(a.value.v_oid.bytes, b.value.v_oid.bytes, 12) == 0;
        case BSON_TYPE_DECIMAL128:
            return a.value.v_decimal128.high == b.value.v_decimal128.high &&
                   a.value.v_decimal128.low == b.value.v_decimal128.low;
        case BSON_TYPE_UTF8:
            return a.value.v_utf8.len == b.value.v_utf8.len &&
                   std::memcmp(a.value.v_utf8.str, b.value.v_utf8.str, a.value.v_utf8.len) == 0;
        // Embedded documents are compared as bytes, so the order of fields inside them counts,
        // unlike that of the top-level fields.
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY:
            return a.value.v_doc.data_len == b.value.v_doc.data_len &&
                   std::memcmp(a.value.v_doc.data, b.value.v_doc.data, a.value.v_doc.data_len) == 0;
        case BSON_TYPE_BINARY:
            return a.value.v_binary.subtype == b.value.v_binary.subtype &&
                   a.value.v_binary.data_len == b.value.v_binary.data_len &&
                   std::memcmp(a.value.v_binary.data, b.value.v_binary.data, a.value.v_binary.data_len) == 0;
        case BSON_TYPE_TIMESTAMP:
            return a.value.v_timestamp.timestamp == b.value.v_timestamp.timestamp &&
                   a.value.v_timestamp.increment == b.value.v_timestamp.increment;
        case BSON_TYPE_NULL:
        case BSON_TYPE_UNDEFINED:
        case BSON_TYPE_MINKEY:
        case BSON_TYPE_MAXKEY: return true;
        default: {
            // Kinds no row becomes: equal only as the same bytes.
            bson_t x = BSON_INITIALIZER;
            // Both values are wrapped under the same name, so the encoded documents can differ
            // only in the value's type and bytes.
            bson_t y = BSON_INITIALIZER;
            bson_append_value(&x, "v", 1, &a);
            bson_append_value(&y, "v", 1, &b);
            bool same = x.len == y.len && std::memcmp(bson_get_data(&x), bson_get_data(&y), x.len) == 0;
            bson_destroy(&x);
            bson_destroy(&y);
            return same;
        }
    }
}

/// A view's document, read in place; empty when its bytes are no document.
bson_t Static(const TBsonView& view) {
    bson_t document;
    if (!bson_init_static(&document, view.Data, view.Size)) bson_init(&document);
    return document;
}

std::string ValueText(const bson_iter_t& field) {
    return TShellJsonWriter(false).WriteOne(*bson_iter_value(const_cast<bson_iter_t*>(&field)));
}

}  // namespace

// Asked for top-level names only; an "_id" inside an embedded document is still compared.
bool TContentComparer::Ignored(const char* field) const { return !idFromRows_ && std::strcmp(field, "_id") == 0; }

void TContentComparer::KeyOf(const TBsonView& view, TBsonDocument& key) const {
    bson_t document = Static(view);
    key.Clear();
    bson_t* into = TBsonAccess::Raw(key);
    for (std::size_t i = 0; i < keyPaths_.size(); ++i) {
        // Key parts are named by position, "0", "1" and so on, in every key. CompareDocuments
        // looks at names too, and with equal names only the types and values decide.
        std::string index = std::to_string(i);
        bson_iter_t top;
        bson_iter_t value;
        // A document without a key field sorts as if it held null there.
        if (bson_iter_init(&top, &document) && bson_iter_find_descendant(&top, keyPaths_[i].c_str(), &value)) {
            bson_append_iter(into, index.c_str(), -1, &value);
        } else {
            bson_append_null(into, index.c_str(), -1);
        }
    }
}

std::string TContentComparer::KeyText(const TBsonDocument& key) const {
    bson_iter_t value;
    // A key of one field is shown as its bare value; a longer one is shown as a document under its
    // real paths.
    if (keyPaths_.size() == 1 && bson_iter_init_find(&value, TBsonAccess::Raw(key), "0")) return ValueText(value);
    TBsonDocument named;
    std::size_t i = 0;
    bson_iter_t each;
    if (bson_iter_init(&each, TBsonAccess::Raw(key))) {
        while (bson_iter_next(&each) && i < keyPaths_.size()) {
            bson_append_iter(TBsonAccess::Raw(named), keyPaths_[i].c_str(), -1, &each);
            ++i;
        }
    }
    return TShellJsonWriter(false).Write(named);
}

TContentComparer::THash TContentComparer::HashOf(const TBsonView& view) const {
    bson_t document = Static(view);
    // Each field hashed on its own (name, type and value), the hashes sorted:
    // the order of the fields takes no part, their pairing with values does.
    std::vector<THash> fields;
    bson_iter_t field;
    bson_t one;
    bson_init(&one);
    if (bson_iter_init(&field, &document)) {
        while (bson_iter_next(&field)) {
            if (Ignored(bson_iter_key(&field))) continue;
            // One buffer is reused for all fields, emptied before each so that the hash covers a
            // single field.
            bson_reinit(&one);
            bson_append_iter(&one, nullptr, -1, &field);
            fields.push_back({HashBytes(bson_get_data(&one), one.len, kSeedA),
                              HashBytes(bson_get_data(&one), one.len, kSeedB)});
        }
    }
    bson_destroy(&one);
    std::sort(fields.begin(), fields.end(),
              [](const THash& x, const THash& y) { return x.A != y.A ? x.A < y.A : x.B < y.B; });
    // The sorted hashes are hashed again as one run of bytes. This works because THash is two
    // 64-bit integers with no padding between them.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(fields.data());
    std::size_t size = fields.size() * sizeof(THash);
    return {HashBytes(bytes, size, kSeedB), HashBytes(bytes, size, kSeedA)};
}

void TContentComparer::GiveUpKey(TResult& result, std::string why) {
    // The first reason is kept; later calls change nothing.
    if (!result.ByKey) return;
    result.ByKey = false;
    result.WhyByHash = std::move(why);
}

void TContentComparer::Advance(TSide& side, TResult& result, const char* name) {
    side.Has = side.Next(side.Document);
    if (!side.Has) return;
    ++side.Count;
    // The swap keeps the last key for the check below and lets KeyOf refill the older one. Keys
    // are copies, so they outlive the document they came from.
    std::swap(side.PreviousKey, side.Key);
    KeyOf(side.Document, side.Key);
    // The first document has no predecessor to rise above.
    if (side.Count == 1) return;
    int order = TBsonOrder::CompareDocuments(TBsonAccess::Raw(side.PreviousKey), TBsonAccess::Raw(side.Key));
    if (order < 0) return;
    if (order == 0 && side.PreviousKey == side.Key) {
        GiveUpKey(result, "the key " + KeyText(side.Key) + " is there twice in the " + name);
    } else {
        GiveUpKey(result, std::string("the ") + name + " does not come in MongoDB's order of the key (" +
                              KeyText(side.Key) + " after " + KeyText(side.PreviousKey) + ")");
    }
}

void TContentComparer::CompareByKey(TSide& source, TSide& target, TResult& result) {
    Advance(source, result, "source");
    Advance(target, result, "collection");
    while (result.ByKey && (source.Has || target.Has)) {
        // A side that has ended counts as the higher one, so the rest of the other drains as
        // missing or extra. With source keys 1, 2, 4 and collection keys 2, 3, 4, key 1 is
        // missing, 3 is extra, and 2 and 4 go on to have their fields compared.
        int order = !source.Has ? 1
                    : !target.Has
                        ? -1
                        : TBsonOrder::CompareDocuments(TBsonAccess::Raw(source.Key), TBsonAccess::Raw(target.Key));
        if (order == 0 && !(source.Key == target.Key)) {
            // Of one rank and not the same (the int32 5 and the double 5):
            // no merge can say which pairs with which.
            GiveUpKey(result, "the keys " + KeyText(source.Key) + " and " + KeyText(target.Key) +
                                  " sort alike and differ");
            break;
        }
        if (order < 0) {
            // Only the list of names is capped; the count goes on.
            if (result.MissingKeys.size() < kNamed) result.MissingKeys.push_back(KeyText(source.Key));
            ++result.Missing;
            Advance(source, result, "source");
            continue;
        }
        if (order > 0) {
            if (result.ExtraKeys.size() < kNamed) result.ExtraKeys.push_back(KeyText(target.Key));
            ++result.Extra;
            Advance(target, result, "collection");
            continue;
        }
        // Both views are still valid here, as neither stream moves on until the pair has been
        // dealt with.
        std::string difference = FirstDifference(source.Document, target.Document);
        if (difference.empty()) {
            ++result.Equal;
        } else {
            if (result.Differences.size() < kNamed) result.Differences.push_back(KeyText(source.Key) + ": " + difference);
            ++result.Different;
        }
        Advance(source, result, "source");
        Advance(target, result, "collection");
    }
    result.SourceDocuments = source.Count;
    result.TargetDocuments = target.Count;
}

void TContentComparer::CompareWhole(TSide& source, TSide& target, TResult& result) const {
    THash sums[2];
    TSide* sides[2] = {&source, &target};
    for (int i = 0; i < 2; ++i) {
        while (sides[i]->Next(sides[i]->Document)) {
            ++sides[i]->Count;
            THash hash = HashOf(sides[i]->Document);
            // The sums wrap modulo 2^64, which is harmless as both sides wrap alike. Adding also
            // counts repeats, where xor would cancel a document that occurs twice.
            sums[i].A += hash.A;
            sums[i].B += hash.B;
        }
    }
    result.SourceDocuments = source.Count;
    result.TargetDocuments = target.Count;
    result.HashesEqual = source.Count == target.Count && sums[0].A == sums[1].A && sums[0].B == sums[1].B;
}

TContentComparer::TResult TContentComparer::Compare(const TOpen& source, const TOpen& target) {
    TResult result;
    if (!keyPaths_.empty()) {
        result.ByKey = true;
        TSide from{source()};
        TSide to{target()};
        CompareByKey(from, to, result);
        // A merge given up halfway leaves partial counts in `result`, so only its reason is
        // carried over into a fresh result.
        if (result.ByKey) return result;
    }
    // Hashing every document costs more than the merge: only a comparison
    // of the whole pays for it, from the streams' start.
    TResult whole;
    whole.WhyByHash = keyPaths_.empty() ? "there is no key to pair rows with documents" : result.WhyByHash;
    // `source` and `target` are called a second time here, so each call has to yield a stream from
    // its beginning.
    TSide from{source()};
    TSide to{target()};
    CompareWhole(from, to, whole);
    return whole;
}

std::string TContentComparer::FirstDifference(const TBsonView& source, const TBsonView& target) const {
    // The usual case first: the same fields in the same order.
    bson_t x = Static(source);
    bson_t y = Static(target);
    bson_iter_t a;
    bson_iter_t b;
    if (!bson_iter_init(&a, &x) || !bson_iter_init(&b, &y)) {
        return "a document that cannot be read";
    }
    while (true) {
        bool moreA = bson_iter_next(&a);
        while (moreA && Ignored(bson_iter_key(&a))) moreA = bson_iter_next(&a);
        bool moreB = bson_iter_next(&b);
        while (moreB && Ignored(bson_iter_key(&b))) moreB = bson_iter_next(&b);
        if (!moreA && !moreB) return {};
        // The keys and values may be read only when both sides have a field, which the first test
        // ensures. A mismatch here may be mere field order, so the search by name has the last
        // word.
        if (moreA != moreB || std::strcmp(bson_iter_key(&a), bson_iter_key(&b)) != 0 ||
            !SameValue(*bson_iter_value(&a), *bson_iter_value(&b))) {
            return DifferenceByName(source, target);
        }
    }
}

std::string TContentComparer::DifferenceByName(const TBsonView& sourceView, const TBsonView& targetView) const {
    bson_t source = Static(sourceView);
    bson_t target = Static(targetView);
    bson_iter_t a;
    bson_iter_t b;
    bson_iter_init(&a, &source);
    // This pass finds fields that are absent from the collection or differ in value, in the
    // source's order.
    while (bson_iter_next(&a)) {
        const char* name = bson_iter_key(&a);
        if (Ignored(name)) continue;
        if (!bson_iter_init_find(&b, &target, name)) {
            return std::string("field ") + name + ": source " + ValueText(a) + ", the collection has no " + name;
        }
        if (!SameValue(*bson_iter_value(&a), *bson_iter_value(&b))) {
            return std::string("field ") + name + ": source " + ValueText(a) + ", collection " + ValueText(b);
        }
    }
    // Shared fields are known to match by now, so only names the source lacks are left to find.
    bson_iter_init(&b, &target);
    while (bson_iter_next(&b)) {
        const char* name = bson_iter_key(&b);
        if (Ignored(name) || bson_iter_init_find(&a, &source, name)) continue;
        return std::string("field ") + name + ": the source has no " + name + ", collection " + ValueText(b);
    }
    return {};  // the same fields in another order
}

}  // namespace stilbrook
