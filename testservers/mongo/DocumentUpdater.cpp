/*
 * Applies an update statement to one document and returns a new one, leaving the original
 * untouched. The constructor copies and validates the statement and decides between replacement
 * and operators. For operators, the original is opened as a list of fields, nested levels are
 * unpacked when a path needs them, and a table maps each operator name to a function that edits
 * this tree. The operators run in statement order, later ones seeing earlier edits, and the tree
 * is written out at the end. Edited values are shallow views, so original and statement must stay
 * alive until that write.
 */
#include "DocumentUpdater.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "QueryMatcher.h"

#include <chrono>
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
        // Out of date once child is set; code that reads it has to look at child first.
        bson_value_t value{};
        std::unique_ptr<MutableDocument> child;  // set once an operator descends into it
    };
    // Vector order is output order, and new fields go to the end. Adding or erasing can move the
    // elements, so a Field pointer must not be kept across such a change.
    std::vector<Field> fields;
    bool isArray = false;

    // Unpacks one level; nested documents and arrays stay raw values until a path enters them. The
    // values point into data, not into the local view, so they remain usable after return. A
    // buffer that libbson rejects gives an empty document.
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

    // Array elements are found the same way, by their index written as text. If a key occurs
    // twice, the first one is returned.
    Field* Find(std::string_view key) {
        for (auto& f : fields) {
            if (f.key == key) return &f;
        }
        return nullptr;
    }

    // Recurses through opened children; an unopened field is appended as it came, so untouched
    // subtrees keep their content and order.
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

// "a.b.c" gives a, b and c. The result has at least one part, even for an empty path, so callers
// may use back() without a check.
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
    // Stops before the last part, so a path without dots yields doc itself.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        auto* field = doc->Find(parts[i]);
        if (!field) {
            if (!create) return nullptr;
            // The null is a placeholder that Write ignores because child is set. A created step is
            // a document even when the next part is a number: setting "a.0" without an a gives {a:
            // {"0": ...}}.
            doc->fields.push_back({parts[i], BsonValueOrder::Null(), std::make_unique<MutableDocument>()});
            field = &doc->fields.back();
        } else if (!field->child) {
            bson_type_t t = field->value.value_type;
            // A scalar in the way is an error for operators that create, such as $set on "a.b"
            // with {a: 5}, but simply means not found for those that don't, such as $unset.
            if (t != BSON_TYPE_DOCUMENT && t != BSON_TYPE_ARRAY) {
                if (!create) return nullptr;
                throw CommandError(
                    28, "PathNotViable",
                    "Cannot create field '" + parts[i + 1] + "' in element {" + parts[i] + ": <non-document>}");
            }
            // Opening a level alters no content, so this also happens when create is false. From
            // here on edits go to the child and the raw value is ignored.
            field->child = MutableDocument::From(field->value.value.v_doc.data, field->value.value.v_doc.data_len,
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
        // Without this reset Write would emit the earlier opened child in place of the new value.
        field->child.reset();
    } else {
        parent->fields.push_back({parts.back(), value, nullptr});
    }
}

void UnsetPath(MutableDocument& root, std::string_view path) {
    auto parts = SplitPath(path);
    auto* parent = Parent(&root, parts, false);
    // A missing step on the way means there is nothing to remove, and no intermediate documents
    // are created.
    if (!parent) return;
    for (auto it = parent->fields.begin(); it != parent->fields.end(); ++it) {
        if (it->key == parts.back()) {
            if (parent->isArray) {
                it->value = BsonValueOrder::Null();  // $unset leaves null in arrays, as MongoDB does
                it->child.reset();
            } else {
                // Erasing invalidates the loop iterator, so the function has to return right after
                // it.
                parent->fields.erase(it);
            }
            return;
        }
    }
}

// Keeps integers as integers where they fit: two int32 values stay int32 or widen to int64
// (2147483647 + 1 gives int64 2147483648), and an int64 operand makes the result int64 however
// small. Overflow of int64 falls back to double. Any other operand type gives a double. Both
// arguments must be numbers, which the callers check.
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
        // A missing field counts as zero, so the amount itself is stored and keeps its type.
        parent->fields.push_back({parts.back(), amount, nullptr});
        return;
    }
    // The child test comes first because an opened document still carries its old raw value;
    // decimals are refused here since the arithmetic goes no further than double.
    if (field->child || !BsonValueOrder::IsNumber(field->value.value_type) ||
        field->value.value_type == BSON_TYPE_DECIMAL128) {
        throw CommandError::TypeMismatch(
            "Cannot apply $inc to a value of non-numeric type. {_id: ...} has the field '" + parts.back() +
            "' of non-numeric type");
    }
    field->value = Add(field->value, amount);
}

/// The field at path, or null when it (or a document on the way) is missing.
MutableDocument::Field* FieldAt(MutableDocument& root, std::string_view path, bool create,
                                MutableDocument** parentOut = nullptr) {
    auto parts = SplitPath(path);
    auto* parent = Parent(&root, parts, create);
    // Handed out even when the field is missing, so the caller can add it there; it is null if a
    // step is missing and create is false.
    if (parentOut) *parentOut = parent;
    return parent ? parent->Find(parts.back()) : nullptr;
}

// Follows the type rules of Add: int32 times int32 stays int32 if it fits and else becomes int64,
// so 65536 * 65536 gives int64 4294967296. Overflow of int64, or a non-integer operand, gives a
// double.
bson_value_t Multiply(const bson_value_t& a, const bson_value_t& b) {
    bson_value_t r{};
    auto asInt = [](const bson_value_t& v) {
        return v.value_type == BSON_TYPE_INT32 ? v.value.v_int32 : v.value.v_int64;
    };
    bool ints = (a.value_type == BSON_TYPE_INT32 || a.value_type == BSON_TYPE_INT64) &&
                (b.value_type == BSON_TYPE_INT32 || b.value_type == BSON_TYPE_INT64);
    int64_t product;
    // ints has to be tested first, because asInt reads the int64 member for whatever is not int32.
    if (ints && !__builtin_mul_overflow(asInt(a), asInt(b), &product)) {
        bool int32 = a.value_type == BSON_TYPE_INT32 && b.value_type == BSON_TYPE_INT32 &&
                     product >= std::numeric_limits<int32_t>::min() && product <= std::numeric_limits<int32_t>::max();
        r.value_type = int32 ? BSON_TYPE_INT32 : BSON_TYPE_INT64;
        if (int32) {
            r.value.v_int32 = static_cast<int32_t>(product);
        } else {
            r.value.v_int64 = product;
        }
        return r;
    }
    r.value_type = BSON_TYPE_DOUBLE;
    r.value.v_double = static_cast<double>(BsonValueOrder::AsLongDouble(a) * BsonValueOrder::AsLongDouble(b));
    return r;
}

void MulPath(MutableDocument& root, std::string_view path, const bson_value_t& factor) {
    // The factor is checked before the path is touched, as its type is also used for the zero of a
    // missing field.
    if (!BsonValueOrder::IsNumber(factor.value_type) || factor.value_type == BSON_TYPE_DECIMAL128) {
        throw CommandError::TypeMismatch("Cannot multiply with non-numeric argument");
    }
    auto* field = FieldAt(root, path, true);
    if (!field) {
        bson_value_t zero{};  // a missing field becomes zero of the factor's type
        zero.value_type = factor.value_type;
        // FieldAt has already created the steps on the way, so SetPath merely appends the last
        // one.
        SetPath(root, path, zero);
        return;
    }
    if (field->child || !BsonValueOrder::IsNumber(field->value.value_type) ||
        field->value.value_type == BSON_TYPE_DECIMAL128) {
        throw CommandError::TypeMismatch("Cannot apply $mul to a value of non-numeric type");
    }
    field->value = Multiply(field->value, factor);
}

// A direction of 1 keeps the larger value and -1 the smaller. With a stored 5 and $min 3, the
// comparison is negative, the product positive, and 3 is stored. Equal values leave the field as
// it is, including its numeric type.
void KeepExtreme(MutableDocument& root, std::string_view path, const bson_value_t& value, int direction) {
    auto* field = FieldAt(root, path, true);
    if (!field) {
        SetPath(root, path, value);
    } else if (!field->child && BsonValueOrder::Compare(value, field->value) * direction > 0) {
        field->value = value;
    }
}

void RenamePath(MutableDocument& root, std::string_view path, const bson_value_t& target) {
    if (target.value_type != BSON_TYPE_UTF8 || target.value.v_utf8.len == 0) {
        throw CommandError::BadValue("The 'to' field for $rename must be a string");
    }
    MutableDocument* parent = nullptr;
    auto* field = FieldAt(root, path, false, &parent);
    if (!field) return;
    // Moves value and opened child together, so edits made by earlier operators travel with the
    // field. It must happen before the erase, which destroys the source element.
    MutableDocument::Field moved = std::move(*field);
    // The pointer is turned into an index because erase wants an iterator.
    parent->fields.erase(parent->fields.begin() + (field - parent->fields.data()));
    std::string_view to(target.value.v_utf8.str, target.value.v_utf8.len);
    auto parts = SplitPath(to);
    // Clears an existing destination so that a document does not end up with the key twice. The
    // source is already out of the tree, so renaming a field to its own name doesn't lose it.
    UnsetPath(root, to);
    // Looked up after both removals, as these can shift fields; the renamed field goes to the end
    // of its new parent.
    auto* newParent = Parent(&root, parts, true);
    moved.key = parts.back();
    newParent->fields.push_back(std::move(moved));
}

// Stores the current time as a date unless the definition is {$type: "timestamp"}; true and other
// definitions give the date.
void CurrentDate(MutableDocument& root, std::string_view path, const bson_value_t& definition) {
    bool timestamp = false;
    bson_t specDoc;
    bson_iter_t it;
    if (definition.value_type == BSON_TYPE_DOCUMENT &&
        bson_init_static(&specDoc, definition.value.v_doc.data, definition.value.v_doc.data_len) &&
        bson_iter_init_find(&it, &specDoc, "$type") && BSON_ITER_HOLDS_UTF8(&it)) {
        timestamp = std::string_view(bson_iter_utf8(&it, nullptr)) == "timestamp";
    }
    auto now = std::chrono::system_clock::now().time_since_epoch();
    bson_value_t value{};
    if (timestamp) {
        value.value_type = BSON_TYPE_TIMESTAMP;
        // A BSON timestamp counts whole seconds, whereas the date below counts milliseconds since
        // the epoch.
        value.value.v_timestamp.timestamp =
            static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
        value.value.v_timestamp.increment = 1;
    } else {
        value.value_type = BSON_TYPE_DATE_TIME;
        value.value.v_datetime = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    }
    SetPath(root, path, value);
}

/// The array at path as an editable list; a missing field becomes an empty array.
MutableDocument& ArrayAt(MutableDocument& root, std::string_view path) {
    MutableDocument* parent = nullptr;
    auto* field = FieldAt(root, path, true, &parent);
    if (!field) {
        auto parts = SplitPath(path);
        // parent cannot be null here, since FieldAt was told to create missing steps or throw.
        parent->fields.push_back({parts.back(), BsonValueOrder::Null(), std::make_unique<MutableDocument>()});
        field = &parent->fields.back();
        // A new MutableDocument is a plain document by default; without the flag Write would emit
        // {"0": ...} instead of an array.
        field->child->isArray = true;
    } else if (!field->child) {
        if (field->value.value_type != BSON_TYPE_ARRAY) {
            throw CommandError::BadValue("The field '" + std::string(path) + "' must be an array");
        }
        field->child = MutableDocument::From(field->value.value.v_doc.data, field->value.value.v_doc.data_len, true);
    } else if (!field->child->isArray) {
        throw CommandError::BadValue("The field '" + std::string(path) + "' must be an array");
    }
    // The child lives on the heap, so the reference survives moves of the field that owns it, but
    // not a replacement of the child.
    return *field->child;
}

void AddToArray(MutableDocument& root, std::string_view path, const bson_value_t& value, bool unique) {
    MutableDocument& array = ArrayAt(root, path);
    // The duplicate test runs against the growing list, so repeats within $each are caught as
    // well: $addToSet with {$each: [2, 3, 3]} on [1, 2] gives [1, 2, 3]. Elements already opened
    // for editing are not compared.
    auto add = [&](const bson_value_t& element) {
        if (unique) {
            for (const auto& f : array.fields) {
                if (!f.child && BsonValueOrder::Equal(f.value, element)) return;
            }
        }
        // The current size is the next free index, which relies on the keys running from 0 without
        // gaps.
        array.fields.push_back({std::to_string(array.fields.size()), element, nullptr});
    };
    bson_t definition;
    bson_iter_t each, item;
    // A document without $each is one element and is added whole; the same goes for an array,
    // which is nested, not spread.
    if (value.value_type == BSON_TYPE_DOCUMENT &&
        bson_init_static(&definition, value.value.v_doc.data, value.value.v_doc.data_len) &&
        bson_iter_init_find(&each, &definition, "$each")) {
        if (!BSON_ITER_HOLDS_ARRAY(&each) || !bson_iter_recurse(&each, &item)) {
            throw CommandError::BadValue("The argument to $each must be an array");
        }
        while (bson_iter_next(&item)) add(*bson_iter_value(&item));
        return;
    }
    add(value);
}

void PullFromArray(MutableDocument& root, std::string_view path, const bson_value_t& condition) {
    // Looked up without creating, so $pull on a missing field adds no empty array. ArrayAt below
    // then just checks the type and opens the list.
    auto* field = FieldAt(root, path, false);
    if (!field) return;
    MutableDocument& array = ArrayAt(root, path);
    // A document of fields is a query on the elements ({qty: 0} pulls the
    // sub-documents with qty 0); anything else, operators included, is
    // matched as {v: condition} against {v: element}.
    bson_t conditionDoc;
    bson_iter_t first;
    // The chain stops at the first failure, so conditionDoc is read later only if it was set up.
    // An empty condition document has no first key and takes the wrapped route.
    bool query = condition.value_type == BSON_TYPE_DOCUMENT &&
                 bson_init_static(&conditionDoc, condition.value.v_doc.data, condition.value.v_doc.data_len) &&
                 bson_iter_init(&first, &conditionDoc) && bson_iter_next(&first) && bson_iter_key(&first)[0] != '$';
    OwnedBson filter;
    if (query) {
        bson_concat(filter.get(), &conditionDoc);
    } else {
        bson_append_value(filter.get(), "v", 1, &condition);
    }
    QueryMatcher matcher(filter.get());
    std::erase_if(array.fields, [&](const MutableDocument::Field& f) {
        if (f.child) return false;
        if (query) {
            bson_t element;
            // In query mode a scalar element can't match and stays in the array.
            return f.value.value_type == BSON_TYPE_DOCUMENT &&
                   bson_init_static(&element, f.value.value.v_doc.data, f.value.value.v_doc.data_len) &&
                   matcher.Matches(&element);
        }
        OwnedBson wrapped;
        bson_append_value(wrapped.get(), "v", 1, &f.value);
        return matcher.Matches(wrapped.get());
    });
    // Array keys have to be consecutive: removing the middle of three leaves "0" and "2", which
    // become "0" and "1". AddToArray depends on this too.
    for (size_t i = 0; i < array.fields.size(); ++i) array.fields[i].key = std::to_string(i);
}

bool SameId(const bson_t* a, const bson_t* b) {
    bson_iter_t x, y;
    bool hasX = bson_iter_init_find(&x, a, "_id");
    bool hasY = bson_iter_init_find(&y, b, "_id");
    // An original without _id accepts whatever the result has, while a result that lost the
    // original's _id counts as changed.
    if (!hasX || !hasY) return hasX == hasY || !hasX;
    return BsonValueOrder::Equal(*bson_iter_value(&x), *bson_iter_value(&y));
}

void IncOperator(MutableDocument& root, std::string_view path, const bson_value_t& amount) {
    // The amount is checked here because IncPath stores it unchecked when the field is missing.
    if (!BsonValueOrder::IsNumber(amount.value_type) || amount.value_type == BSON_TYPE_DECIMAL128) {
        throw CommandError::TypeMismatch("Cannot increment with non-numeric argument");
    }
    IncPath(root, path, amount);
}

using OperatorFunction = void (*)(MutableDocument& root, std::string_view path, const bson_value_t& value);

// Plain function pointers suffice, as the lambdas in the table capture nothing.
struct UpdateOperator {
    const char* name;
    OperatorFunction apply;
};

// The names accepted by the constructor and the functions run by ApplyOperators come from this one
// table, so a new operator needs just an entry here. $setOnInsert shares SetPath; ApplyOperators
// decides whether it runs.
const UpdateOperator kOperators[] = {
    {"$set", SetPath},
    {"$setOnInsert", SetPath},
    {"$unset", [](MutableDocument& root, std::string_view path, const bson_value_t&) { UnsetPath(root, path); }},
    {"$inc", IncOperator},
    {"$mul", MulPath},
    {"$min",
     [](MutableDocument& root, std::string_view path, const bson_value_t& v) { KeepExtreme(root, path, v, -1); }},
    {"$max",
     [](MutableDocument& root, std::string_view path, const bson_value_t& v) { KeepExtreme(root, path, v, 1); }},
    {"$rename", RenamePath},
    {"$currentDate", CurrentDate},
    {"$push",
     [](MutableDocument& root, std::string_view path, const bson_value_t& v) { AddToArray(root, path, v, false); }},
    {"$addToSet",
     [](MutableDocument& root, std::string_view path, const bson_value_t& v) { AddToArray(root, path, v, true); }},
    {"$pull", PullFromArray},
};

const UpdateOperator* FindOperator(std::string_view name) {
    for (const auto& op : kOperators) {
        if (name == op.name) return &op;
    }
    return nullptr;
}

}  // namespace

// Works on its own copy, so the caller may free update afterwards. Checking names and argument
// types here lets ApplyOperators use the table entry and the nested iterator without further
// tests.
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
        if (!FindOperator(key)) throw CommandError::FailedToParse("Unknown modifier: " + std::string(key));
        if (!BSON_ITER_HOLDS_DOCUMENT(&it)) {
            throw CommandError::FailedToParse("Modifiers operate on fields but we found another type instead");
        }
    }
    if (sawOperator && sawField) {
        throw CommandError::FailedToParse("Unknown modifier: an update mixes operators and fields");
    }
    // An empty update has no operators and is therefore a replacement, which leaves just the
    // original _id.
    replacement_ = !sawOperator;
}

OwnedBson DocumentUpdater::Apply(const bson_t* original, bool forInsert) const {
    OwnedBson result = replacement_ ? ApplyReplacement(original) : ApplyOperators(original, forInsert);
    // Runs on the finished result, so it catches an _id changed by $set, $unset, $rename or a
    // replacement alike. An insert may set _id freely.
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
    // The old _id is put first, and only if the replacement has none; otherwise the key would
    // appear twice. A replacement's own _id is left for Apply to compare.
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
        std::string_view name = bson_iter_key(&group);
        // Outside an insert the whole group is skipped, so its paths are not even looked at for
        // conflicts.
        if (name == "$setOnInsert" && !forInsert) continue;
        const UpdateOperator* op = FindOperator(name);
        bson_iter_t field;
        bson_iter_recurse(&group, &field);
        while (bson_iter_next(&field)) op->apply(*doc, bson_iter_key(&field), *bson_iter_value(&field));
    }
    OwnedBson result;
    doc->Write(result.get());
    return result;
}

}  // namespace stilbrook::mongoserver
