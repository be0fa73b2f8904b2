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

void DocumentSorter::Sort(std::vector<StoredDocument>& docs) const {
    if (keys_.empty()) return;
    std::stable_sort(docs.begin(), docs.end(), [this](const StoredDocument& a, const StoredDocument& b) {
        BsonView x(*a), y(*b);
        return Compare(x.get(), y.get()) < 0;
    });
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

int DocumentSorter::Compare(const bson_t* a, const bson_t* b) const {
    for (const auto& key : keys_) {
        bson_value_t x = SortValue(a, key.path, key.direction);
        bson_value_t y = SortValue(b, key.path, key.direction);
        int c = BsonValueOrder::Compare(x, y);
        if (c != 0) return c * key.direction;
    }
    return 0;
}

}  // namespace stilbrook::mongoserver
