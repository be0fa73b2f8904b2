#include "CommandRequest.h"

#include "CommandError.h"

namespace stilbrook::mongoserver {

std::string CommandRequest::Name() const {
    bson_iter_t it;
    if (!bson_iter_init(&it, Body()) || !bson_iter_next(&it)) return {};
    return bson_iter_key(&it);
}

std::string CommandRequest::CollectionName() const {
    bson_iter_t it;
    if (!bson_iter_init(&it, Body()) || !bson_iter_next(&it) || !BSON_ITER_HOLDS_UTF8(&it)) {
        throw CommandError(73, "InvalidNamespace",
                           "collection name has invalid type " + std::string(Name().empty() ? "" : "for " + Name()));
    }
    uint32_t length;
    const char* s = bson_iter_utf8(&it, &length);
    return std::string(s, length);
}

std::vector<std::string_view> CommandRequest::Documents(const char* field) const {
    std::vector<std::string_view> out;
    for (const auto& seq : sequences_) {
        if (seq.identifier == field) out.insert(out.end(), seq.documents.begin(), seq.documents.end());
    }
    bson_iter_t it, element;
    if (bson_iter_init_find(&it, Body(), field) && BSON_ITER_HOLDS_ARRAY(&it) && bson_iter_recurse(&it, &element)) {
        while (bson_iter_next(&element)) {
            if (!BSON_ITER_HOLDS_DOCUMENT(&element)) {
                throw CommandError::TypeMismatch(std::string("BSON field '") + field + "' must contain only documents");
            }
            const bson_value_t* v = bson_iter_value(&element);
            out.emplace_back(reinterpret_cast<const char*>(v->value.v_doc.data), v->value.v_doc.data_len);
        }
    }
    return out;
}

bool CommandRequest::SubDocument(const char* field, bson_t& out) const {
    bson_iter_t it;
    if (!bson_iter_init_find(&it, Body(), field) || !BSON_ITER_HOLDS_DOCUMENT(&it)) return false;
    const bson_value_t* v = bson_iter_value(&it);
    return bson_init_static(&out, v->value.v_doc.data, v->value.v_doc.data_len);
}

}  // namespace stilbrook::mongoserver
