/*
 * Turns a find projection into a tree of path steps and then copies documents through that tree.
 * The constructor reads the definition once, splits dotted names into nested nodes and settles
 * whether listed paths are kept or dropped. Apply then walks a document and the tree side by side,
 * descending where a path continues and copying or skipping whole fields where it ends. Applying
 * changes no member, so one projection can serve many documents. Output keeps the field order of
 * the source document, not that of the projection.
 */
#include "DocumentProjection.h"

#include "BsonValueOrder.h"
#include "CommandError.h"

namespace stilbrook::mongoserver {

namespace {

bool FlagOf(const bson_iter_t& it) {
    // bson_iter_value takes a non-const iterator, hence the cast; the iterator's position does not
    // change.
    const bson_value_t* v = bson_iter_value(const_cast<bson_iter_t*>(&it));
    if (v->value_type == BSON_TYPE_BOOL) return v->value.v_bool;
    // A number other than zero means include, so 1, 2.0 and -1 all count as true.
    if (BsonValueOrder::IsNumber(v->value_type)) return BsonValueOrder::AsLongDouble(*v) != 0;
    throw CommandError::BadValue(std::string("unsupported projection for field ") + bson_iter_key(&it) +
                                 ": only 0/1 and true/false are accepted");
}

}  // namespace

DocumentProjection::DocumentProjection(const bson_t* definition) {
    bson_iter_t it;
    if (!definition || !bson_iter_init(&it, definition)) return;
    bool sawInclusion = false, sawExclusion = false;
    while (bson_iter_next(&it)) {
        std::string key = bson_iter_key(&it);
        bool include = FlagOf(it);
        // _id is handled apart from the mode flags, which is why {a: 1, _id: 0} is accepted
        // although it mixes 1 and 0.
        if (key == "_id") {
            includeId_ = include;
            continue;
        }
        (include ? sawInclusion : sawExclusion) = true;
        AddPath(key);
    }
    if (sawInclusion && sawExclusion) {
        throw CommandError(31254, "Location31254", "Cannot do exclusion on a field in an inclusion projection");
    }
    inclusion_ = sawInclusion;
    // {_id: 0} alone is not empty: it runs as an exclusion with an empty tree, which drops _id and
    // copies the rest.
    empty_ = !sawInclusion && !sawExclusion && includeId_;
}

void DocumentProjection::AddPath(const std::string& path) {
    Node* node = &root_;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        // operator[] creates missing steps and reuses existing ones, so "b.c" and "b.d" share the
        // node b. On the last step dot is npos, and substr cuts the oversized count to the end of
        // the string.
        node = &node->children[path.substr(start, dot - start)];
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    node->leaf = true;
}

void DocumentProjection::Apply(const bson_t* doc, bson_t* out) const {
    ApplyNode(root_, doc, out, true);
}

void DocumentProjection::ApplyNode(const Node& node, const bson_t* doc, bson_t* out, bool topLevel) const {
    bson_iter_t it;
    if (!bson_iter_init(&it, doc)) return;
    while (bson_iter_next(&it)) {
        const char* key = bson_iter_key(&it);
        uint32_t keyLen = bson_iter_key_len(&it);
        // The _id rule holds at the root alone; a nested field called _id goes through the tree
        // like its neighbours.
        if (topLevel && std::string_view(key) == "_id") {
            if (includeId_) bson_append_iter(out, key, static_cast<int>(keyLen), &it);
            continue;
        }
        auto child = node.children.find(std::string_view(key, keyLen));
        if (child == node.children.end()) {
            if (!inclusion_) bson_append_iter(out, key, static_cast<int>(keyLen), &it);
            continue;
        }
        // The leaf test comes before any descent, so a listed "a" covers the whole field even when
        // "a.b" is listed too.
        if (child->second.leaf) {
            if (inclusion_) bson_append_iter(out, key, static_cast<int>(keyLen), &it);
            continue;
        }
        bson_iter_t inner;
        // The sub-document is written even when nothing in it is selected: "b.c": 1 turns {b: {d:
        // 2}} into {b: {}}.
        if (BSON_ITER_HOLDS_DOCUMENT(&it)) {
            bson_t sub, subDoc;
            const bson_value_t* v = bson_iter_value(&it);
            bson_init_static(&subDoc, v->value.v_doc.data, v->value.v_doc.data_len);
            bson_append_document_begin(out, key, static_cast<int>(keyLen), &sub);
            ApplyNode(child->second, &subDoc, &sub, false);
            bson_append_document_end(out, &sub);
        } else if (BSON_ITER_HOLDS_ARRAY(&it) && bson_iter_recurse(&it, &inner)) {
            bson_t sub;
            bson_append_array_begin(out, key, static_cast<int>(keyLen), &sub);
            ApplyToArray(child->second, &inner, &sub);
            bson_append_array_end(out, &sub);
        } else if (!inclusion_) {
            bson_append_iter(out, key, static_cast<int>(keyLen), &it);
        }
    }
}

void DocumentProjection::ApplyToArray(const Node& node, bson_iter_t* array, bson_t* out) const {
    // Counts written elements, not read ones, so that output keys stay consecutive. With "b.c": 1,
    // b: [5, {c: 2, d: 3}] becomes [{c: 2}], its element keyed "0" although it was "1".
    uint32_t index = 0;
    while (bson_iter_next(array)) {
        char buffer[16];
        const char* key;
        size_t keyLen = bson_uint32_to_string(index, &key, buffer, sizeof buffer);
        if (BSON_ITER_HOLDS_DOCUMENT(array)) {
            bson_t sub, subDoc;
            const bson_value_t* v = bson_iter_value(array);
            bson_init_static(&subDoc, v->value.v_doc.data, v->value.v_doc.data_len);
            bson_append_document_begin(out, key, static_cast<int>(keyLen), &sub);
            ApplyNode(node, &subDoc, &sub, false);
            bson_append_document_end(out, &sub);
        } else if (inclusion_) {
            continue;  // scalars inside an array do not survive a sub-field inclusion
        } else {
            bson_append_iter(out, key, static_cast<int>(keyLen), array);
        }
        ++index;
    }
}

}  // namespace stilbrook::mongoserver
