#include "DocumentSorter.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"

#include <algorithm>

namespace stilbrook::mongoserver {

DocumentSorter::DocumentSorter(const bson_t* definition) {
    bson_iter_t it;
    if (!definition || !bson_iter_init(&it, definition)) return;
    while (bson_iter_next(&it)) {
        const bson_value_t* v = bson_iter_value(&it);
        long double d = BsonValueOrder::IsNumber(v->value_type) ? BsonValueOrder::AsLongDouble(*v) : 0;
        if (d != 1 && d != -1) {
            throw CommandError(15975, "Location15975",
                               "$sort key ordering must be 1 (for ascending) or -1 (for descending)");
        }
        keys_.push_back({bson_iter_key(&it), d > 0 ? 1 : -1});
    }
}

namespace {

/// MongoDB sorts an array by its smallest element ascending and by its
/// largest descending; an empty array sorts as itself.
bson_value_t SortValue(const bson_t* doc, const std::string& path, int direction) {
    bson_value_t value = BsonValueOrder::Null();
    DocumentPath::FindFirst(doc, path, value);
    bson_t array;
    bson_iter_t it;
    if (value.value_type != BSON_TYPE_ARRAY ||
        !bson_init_static(&array, value.value.v_doc.data, value.value.v_doc.data_len) || !bson_iter_init(&it, &array)) {
        return value;
    }
    bool first = true;
    bson_value_t extreme = value;
    while (bson_iter_next(&it)) {
        const bson_value_t& element = *bson_iter_value(&it);
        if (first || BsonValueOrder::Compare(element, extreme) * direction < 0) extreme = element;
        first = false;
    }
    return extreme;
}

}  // namespace

void DocumentSorter::Sort(std::vector<StoredDocument>& docs) const {
    if (keys_.empty()) return;
    // Each document's sort values are found once, not at every comparison;
    // they point into the documents, whose bytes stay where they are.
    std::vector<std::vector<bson_value_t>> values(docs.size());
    for (size_t i = 0; i < docs.size(); ++i) {
        BsonView doc(*docs[i]);
        values[i].reserve(keys_.size());
        for (const auto& key : keys_) values[i].push_back(SortValue(doc.get(), key.path, key.direction));
    }
    std::vector<size_t> order(docs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        for (size_t k = 0; k < keys_.size(); ++k) {
            int c = BsonValueOrder::Compare(values[a][k], values[b][k]);
            if (c != 0) return c * keys_[k].direction < 0;
        }
        return false;
    });
    std::vector<StoredDocument> sorted;
    sorted.reserve(docs.size());
    for (size_t i : order) sorted.push_back(std::move(docs[i]));
    docs = std::move(sorted);
}

}  // namespace stilbrook::mongoserver
