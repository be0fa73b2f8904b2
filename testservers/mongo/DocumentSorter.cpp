#include "DocumentSorter.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"

#include <algorithm>

namespace stilbrook::mongoserver {

DocumentSorter::DocumentSorter(const bson_t* spec) {
    bson_iter_t it;
    if (!spec || !bson_iter_init(&it, spec)) return;
    while (bson_iter_next(&it)) {
        const bson_value_t* v = bson_iter_value(&it);
        long double d = BsonValueOrder::IsNumber(v->value_type) ? BsonValueOrder::AsLongDouble(*v) : 0;
        if (d != 1 && d != -1) {
            throw CommandError(15975, "Location15975", "$sort key ordering must be 1 (for ascending) or -1 (for descending)");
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

int DocumentSorter::Compare(const bson_t* a, const bson_t* b) const {
    for (const auto& key : keys_) {
        bson_value_t x = BsonValueOrder::Null(), y = BsonValueOrder::Null();
        DocumentPath::FindFirst(a, key.path, x);
        DocumentPath::FindFirst(b, key.path, y);
        int c = BsonValueOrder::Compare(x, y);
        if (c != 0) return c * key.direction;
    }
    return 0;
}

}  // namespace stilbrook::mongoserver
