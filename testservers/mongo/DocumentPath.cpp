#include "DocumentPath.h"

#include <string>

namespace stilbrook::mongoserver {

namespace {

bool IsIndex(std::string_view part) {
    if (part.empty()) return false;
    for (char c : part) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

void Walk(const uint8_t* data, uint32_t length, bool isArray, std::string_view path, std::vector<bson_value_t>& out) {
    bson_t container;
    if (!bson_init_static(&container, data, length)) return;
    auto dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    std::string_view rest = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);

    bson_iter_t it;
    if (!bson_iter_init(&it, &container)) return;
    if (isArray && !IsIndex(head)) {
        // A named step into an array applies to each document inside it.
        while (bson_iter_next(&it)) {
            if (BSON_ITER_HOLDS_DOCUMENT(&it)) {
                const bson_value_t* v = bson_iter_value(&it);
                Walk(v->value.v_doc.data, v->value.v_doc.data_len, false, path, out);
            }
        }
        return;
    }
    std::string key(head);
    if (!bson_iter_find(&it, key.c_str())) return;
    const bson_value_t* value = bson_iter_value(&it);
    if (dot == std::string_view::npos) {
        out.push_back(*value);
        return;
    }
    if (value->value_type == BSON_TYPE_DOCUMENT || value->value_type == BSON_TYPE_ARRAY) {
        Walk(value->value.v_doc.data, value->value.v_doc.data_len, value->value_type == BSON_TYPE_ARRAY, rest, out);
    }
}

}  // namespace

std::vector<bson_value_t> DocumentPath::Collect(const bson_t* doc, std::string_view path) {
    std::vector<bson_value_t> out;
    Walk(bson_get_data(doc), doc->len, false, path, out);
    return out;
}

bool DocumentPath::FindFirst(const bson_t* doc, std::string_view path, bson_value_t& out) {
    bson_iter_t it;
    if (!bson_iter_init(&it, doc)) return false;
    bool found = path.find('.') == std::string_view::npos
                     ? bson_iter_find_w_len(&it, path.data(), static_cast<int>(path.size()))
                     : [&] {
                           std::string dotted(path);
                           bson_iter_t child;
                           bool ok = bson_iter_find_descendant(&it, dotted.c_str(), &child);
                           if (ok) it = child;
                           return ok;
                       }();
    if (!found) return false;
    out = *bson_iter_value(&it);
    return true;
}

}  // namespace stilbrook::mongoserver
