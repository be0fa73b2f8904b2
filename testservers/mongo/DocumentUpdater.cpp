#include "DocumentUpdater.h"

#include "BsonValueOrder.h"
#include "CommandError.h"

#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace stilbrook::mongoserver {

namespace {

/// Just enough of an editable document for update operators. Values point
/// into the original or the update document, both alive while it is used.
struct MutableDocument {
    struct Field {
        std::string key;
        bson_value_t value{};
        std::unique_ptr<MutableDocument> child;  // set once an operator descends into it
    };
    std::vector<Field> fields;
    bool isArray = false;

    static std::unique_ptr<MutableDocument> From(const uint8_t* data, uint32_t length, bool isArray) {
        auto doc = std::make_unique<MutableDocument>();
        doc->isArray = isArray;
        bson_t view;
        bson_iter_t it;
        if (bson_init_static(&view, data, length) && bson_iter_init(&it, &view)) {
            while (bson_iter_next(&it)) doc->fields.push_back({bson_iter_key(&it), *bson_iter_value(&it), nullptr});
        }
        return doc;
    }

    Field* Find(std::string_view key) {
        for (auto& f : fields) {
            if (f.key == key) return &f;
        }
        return nullptr;
    }

    void Write(bson_t* out) const {
        for (const auto& f : fields) {
            if (!f.child) {
                bson_append_value(out, f.key.c_str(), static_cast<int>(f.key.size()), &f.value);
                continue;
            }
            bson_t sub;
            if (f.child->isArray) {
                bson_append_array_begin(out, f.key.c_str(), static_cast<int>(f.key.size()), &sub);
                f.child->Write(&sub);
                bson_append_array_end(out, &sub);
            } else {
                bson_append_document_begin(out, f.key.c_str(), static_cast<int>(f.key.size()), &sub);
                f.child->Write(&sub);
                bson_append_document_end(out, &sub);
            }
        }
    }
};

std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        parts.emplace_back(path.substr(start, dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

/// The document holding the last step of path; null when it is missing and
/// create is false.
MutableDocument* Parent(MutableDocument* doc, const std::vector<std::string>& parts, bool create) {
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto* field = doc->Find(parts[i]);
        if (!field) {
            if (!create) return nullptr;
            doc->fields.push_back({parts[i], BsonValueOrder::Null(), std::make_unique<MutableDocument>()});
            field = &doc->fields.back();
        } else if (!field->child) {
            bson_type_t t = field->value.value_type;
            if (t != BSON_TYPE_DOCUMENT && t != BSON_TYPE_ARRAY) {
                if (!create) return nullptr;
                throw CommandError(28, "PathNotViable",
                                   "Cannot create field '" + parts[i + 1] + "' in element {" +
                                       parts[i] + ": <non-document>}");
            }
            field->child = MutableDocument::From(field->value.value.v_doc.data,
                                                 field->value.value.v_doc.data_len,
                                                 t == BSON_TYPE_ARRAY);
        }
        doc = field->child.get();
    }
    return doc;
}

void SetPath(MutableDocument& root, std::string_view path, const bson_value_t& value) {
    auto parts = SplitPath(path);
    auto* parent = Parent(&root, parts, true);
    auto* field = parent->Find(parts.back());
    if (field) {
        field->value = value;
        field->child.reset();
    } else {
        parent->fields.push_back({parts.back(), value, nullptr});
    }
}

void UnsetPath(MutableDocument& root, std::string_view path) {
    auto parts = SplitPath(path);
    auto* parent = Parent(&root, parts, false);
    if (!parent) return;
    for (auto it = parent->fields.begin(); it != parent->fields.end(); ++it) {
        if (it->key == parts.back()) {
            if (parent->isArray) {
                it->value = BsonValueOrder::Null();  // $unset leaves null in arrays, as MongoDB does
                it->child.reset();
            } else {
                parent->fields.erase(it);
            }
            return;
        }
    }
}

bson_value_t Add(const bson_value_t& a, const bson_value_t& b) {
    bson_value_t r{};
    auto isInt = [](const bson_value_t& v) {
        return v.value_type == BSON_TYPE_INT32 || v.value_type == BSON_TYPE_INT64;
    };
    if (isInt(a) && isInt(b)) {
        int64_t x = a.value_type == BSON_TYPE_INT32 ? a.value.v_int32 : a.value.v_int64;
        int64_t y = b.value_type == BSON_TYPE_INT32 ? b.value.v_int32 : b.value.v_int64;
        int64_t sum;
        if (__builtin_add_overflow(x, y, &sum)) {
            r.value_type = BSON_TYPE_DOUBLE;
            r.value.v_double = static_cast<double>(x) + static_cast<double>(y);
        } else if (a.value_type == BSON_TYPE_INT32 && b.value_type == BSON_TYPE_INT32 &&
                   sum >= std::numeric_limits<int32_t>::min() && sum <= std::numeric_limits<int32_t>::max()) {
            r.value_type = BSON_TYPE_INT32;
            r.value.v_int32 = static_cast<int32_t>(sum);
        } else {
            r.value_type = BSON_TYPE_INT64;
            r.value.v_int64 = sum;
        }
        return r;
    }
    r.value_type = BSON_TYPE_DOUBLE;
    r.value.v_double = static_cast<double>(BsonValueOrder::AsLongDouble(a) + BsonValueOrder::AsLongDouble(b));
    return r;
}

void IncPath(MutableDocument& root, std::string_view path, const bson_value_t& amount) {
    auto parts = SplitPath(path);
    auto* parent = Parent(&root, parts, true);
    auto* field = parent->Find(parts.back());
    if (!field) {
        parent->fields.push_back({parts.back(), amount, nullptr});
        return;
    }
    if (field->child || !BsonValueOrder::IsNumber(field->value.value_type) ||
        field->value.value_type == BSON_TYPE_DECIMAL128) {
        throw CommandError::TypeMismatch("Cannot apply $inc to a value of non-numeric type. {_id: ...} has the field '" +
                                         parts.back() + "' of non-numeric type");
    }
    field->value = Add(field->value, amount);
}

bool SameId(const bson_t* a, const bson_t* b) {
    bson_iter_t x, y;
    bool hasX = bson_iter_init_find(&x, a, "_id");
    bool hasY = bson_iter_init_find(&y, b, "_id");
    if (!hasX || !hasY) return hasX == hasY || !hasX;
    return BsonValueOrder::Equal(*bson_iter_value(&x), *bson_iter_value(&y));
}

const char* const kOperators[] = {"$set", "$unset", "$inc", "$setOnInsert"};

}  // namespace

DocumentUpdater::DocumentUpdater(const bson_t* update) : update_(bson_copy(update)) {
    bson_iter_t it;
    if (!bson_iter_init(&it, update_.get())) throw CommandError::FailedToParse("invalid update document");
    bool sawOperator = false, sawField = false;
    while (bson_iter_next(&it)) {
        std::string_view key = bson_iter_key(&it);
        if (key.empty() || key[0] != '$') {
            sawField = true;
            continue;
        }
        sawOperator = true;
        bool known = false;
        for (const char* op : kOperators) known = known || key == op;
        if (!known) throw CommandError::FailedToParse("Unknown modifier: " + std::string(key));
        if (!BSON_ITER_HOLDS_DOCUMENT(&it)) {
            throw CommandError::FailedToParse("Modifiers operate on fields but we found another type instead");
        }
    }
    if (sawOperator && sawField) {
        throw CommandError::FailedToParse("Unknown modifier: an update mixes operators and fields");
    }
    replacement_ = !sawOperator;
}

OwnedBson DocumentUpdater::Apply(const bson_t* original, bool forInsert) const {
    OwnedBson result = replacement_ ? ApplyReplacement(original) : ApplyOperators(original, forInsert);
    if (!forInsert && !SameId(original, result.get())) {
        throw CommandError(66, "ImmutableField",
                           "Performing an update on the path '_id' would modify the immutable field '_id'");
    }
    return result;
}

OwnedBson DocumentUpdater::ApplyReplacement(const bson_t* original) const {
    OwnedBson result;
    bson_iter_t id;
    bool replacementHasId = bson_has_field(update_.get(), "_id");
    if (!replacementHasId && bson_iter_init_find(&id, original, "_id")) {
        bson_append_iter(result.get(), "_id", 3, &id);
    }
    bson_concat(result.get(), update_.get());
    return result;
}

OwnedBson DocumentUpdater::ApplyOperators(const bson_t* original, bool forInsert) const {
    auto doc = MutableDocument::From(bson_get_data(original), original->len, false);
    bson_iter_t group;
    bson_iter_init(&group, update_.get());
    while (bson_iter_next(&group)) {
        std::string_view op = bson_iter_key(&group);
        if (op == "$setOnInsert" && !forInsert) continue;
        bson_iter_t field;
        bson_iter_recurse(&group, &field);
        while (bson_iter_next(&field)) {
            const bson_value_t& value = *bson_iter_value(&field);
            std::string_view path = bson_iter_key(&field);
            if (op == "$set" || op == "$setOnInsert") {
                SetPath(*doc, path, value);
            } else if (op == "$unset") {
                UnsetPath(*doc, path);
            } else if (op == "$inc") {
                if (!BsonValueOrder::IsNumber(value.value_type) || value.value_type == BSON_TYPE_DECIMAL128) {
                    throw CommandError::TypeMismatch("Cannot increment with non-numeric argument");
                }
                IncPath(*doc, path, value);
            }
        }
    }
    OwnedBson result;
    doc->Write(result.get());
    return result;
}

}  // namespace stilbrook::mongoserver
