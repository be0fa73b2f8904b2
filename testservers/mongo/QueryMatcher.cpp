#include "QueryMatcher.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"

#include <string>

namespace stilbrook::mongoserver {

namespace {

bool ViewOf(const bson_value_t& value, bson_t& view) {
    if (value.value_type != BSON_TYPE_DOCUMENT && value.value_type != BSON_TYPE_ARRAY) return false;
    return bson_init_static(&view, value.value.v_doc.data, value.value.v_doc.data_len);
}

bool RangeMatch(const bson_value_t& value, const bson_value_t& bound, bool (*accept)(int)) {
    // Range operators compare within one type class only, as MongoDB does.
    if (BsonValueOrder::TypeRank(value.value_type) != BsonValueOrder::TypeRank(bound.value_type)) {
        return false;
    }
    return accept(BsonValueOrder::Compare(value, bound));
}

bool InList(const bson_value_t& value, const bson_value_t& list) {
    bson_t array;
    bson_iter_t it;
    if (!ViewOf(list, array) || !bson_iter_init(&it, &array)) return false;
    while (bson_iter_next(&it)) {
        if (BsonValueOrder::Equal(value, *bson_iter_value(&it))) return true;
    }
    return false;
}

bool IsTruthy(const bson_value_t& v) {
    switch (v.value_type) {
        case BSON_TYPE_BOOL: return v.value.v_bool;
        case BSON_TYPE_NULL:
        case BSON_TYPE_UNDEFINED: return false;
        default:
            return !BsonValueOrder::IsNumber(v.value_type) || BsonValueOrder::AsLongDouble(v) != 0;
    }
}

const char* const kFieldOperators[] = {"$eq", "$ne", "$gt", "$gte", "$lt",
                                       "$lte", "$in", "$nin", "$exists", "$not", "$size"};

bool IsKnownFieldOperator(std::string_view op) {
    for (const char* known : kFieldOperators) {
        if (op == known) return true;
    }
    return false;
}

}  // namespace

QueryMatcher::QueryMatcher(const bson_t* filter)
    : filter_(filter ? bson_copy(filter) : bson_new()) {
    Validate(filter_.get());
    matchesAll_ = bson_count_keys(filter_.get()) == 0;
}

bool QueryMatcher::Matches(const bson_t* doc) const {
    return matchesAll_ || MatchesExpression(filter_.get(), doc);
}

void QueryMatcher::AppendEqualities(bson_t* out) const {
    bson_iter_t it;
    if (!bson_iter_init(&it, filter_.get())) return;
    while (bson_iter_next(&it)) {
        const char* key = bson_iter_key(&it);
        if (key[0] == '$' || std::string_view(key).find('.') != std::string_view::npos) continue;
        const bson_value_t* v = bson_iter_value(&it);
        if (!IsOperatorDocument(*v)) {
            bson_append_value(out, key, -1, v);
            continue;
        }
        bson_iter_t op;
        if (bson_iter_recurse(&it, &op) && bson_iter_find(&op, "$eq")) {
            bson_append_value(out, key, -1, bson_iter_value(&op));
        }
    }
}

bool QueryMatcher::IsOperatorDocument(const bson_value_t& value) {
    bson_t doc;
    bson_iter_t it;
    if (value.value_type != BSON_TYPE_DOCUMENT || !ViewOf(value, doc)) return false;
    return bson_iter_init(&it, &doc) && bson_iter_next(&it) && bson_iter_key(&it)[0] == '$';
}

void QueryMatcher::Validate(const bson_t* filter) {
    bson_iter_t it;
    if (!bson_iter_init(&it, filter)) throw CommandError::BadValue("invalid filter document");
    while (bson_iter_next(&it)) {
        std::string_view key = bson_iter_key(&it);
        const bson_value_t* value = bson_iter_value(&it);
        if (key == "$and" || key == "$or" || key == "$nor") {
            bson_t clauses;
            bson_iter_t clause;
            if (!ViewOf(*value, clauses) || value->value_type != BSON_TYPE_ARRAY ||
                bson_count_keys(&clauses) == 0) {
                throw CommandError::BadValue(std::string(key) + " must be a nonempty array");
            }
            bson_iter_init(&clause, &clauses);
            while (bson_iter_next(&clause)) {
                bson_t sub;
                if (!ViewOf(*bson_iter_value(&clause), sub)) {
                    throw CommandError::BadValue(std::string(key) + " argument's entries must be objects");
                }
                Validate(&sub);
            }
        } else if (!key.empty() && key[0] == '$') {
            throw CommandError::BadValue("unknown top level operator: " + std::string(key));
        } else {
            ValidateCondition(bson_iter_key(&it), *value);
        }
    }
}

void QueryMatcher::ValidateCondition(const char* field, const bson_value_t& condition) {
    if (!IsOperatorDocument(condition)) return;
    bson_t ops;
    bson_iter_t it;
    ViewOf(condition, ops);
    bson_iter_init(&it, &ops);
    while (bson_iter_next(&it)) {
        std::string_view op = bson_iter_key(&it);
        if (!IsKnownFieldOperator(op)) throw CommandError::BadValue("unknown operator: " + std::string(op));
        bson_type_t t = bson_iter_type(&it);
        if ((op == "$in" || op == "$nin") && t != BSON_TYPE_ARRAY) {
            throw CommandError::BadValue("$in needs an array");
        }
        if (op == "$not") {
            if (!IsOperatorDocument(*bson_iter_value(&it))) {
                throw CommandError::BadValue("$not needs a regex or a document");
            }
            ValidateCondition(field, *bson_iter_value(&it));
        }
    }
}

bool QueryMatcher::MatchesExpression(const bson_t* filter, const bson_t* doc) {
    bson_iter_t it;
    if (!bson_iter_init(&it, filter)) return false;
    while (bson_iter_next(&it)) {
        std::string_view key = bson_iter_key(&it);
        bool ok = key[0] == '$' ? MatchesLogical(key, *bson_iter_value(&it), doc)
                                : MatchesField(key, *bson_iter_value(&it), doc);
        if (!ok) return false;
    }
    return true;
}

bool QueryMatcher::MatchesLogical(std::string_view op, const bson_value_t& clauses,
                                  const bson_t* doc) {
    bson_t array;
    bson_iter_t it;
    ViewOf(clauses, array);
    bson_iter_init(&it, &array);
    bool any = false;
    while (bson_iter_next(&it)) {
        bson_t clause;
        ViewOf(*bson_iter_value(&it), clause);
        bool matched = MatchesExpression(&clause, doc);
        if (op == "$and" && !matched) return false;
        any = any || matched;
    }
    if (op == "$and") return true;
    return op == "$or" ? any : !any;
}

bool QueryMatcher::MatchesField(std::string_view path, const bson_value_t& condition,
                                const bson_t* doc) {
    auto values = DocumentPath::Collect(doc, path);
    if (IsOperatorDocument(condition)) {
        bson_t ops;
        ViewOf(condition, ops);
        return MatchesOperators(&ops, values);
    }
    return AnyValue(values, [&](const bson_value_t& v) { return BsonValueOrder::Equal(v, condition); });
}

bool QueryMatcher::MatchesOperators(const bson_t* operators, const std::vector<bson_value_t>& values) {
    bson_iter_t it;
    bson_iter_init(&it, operators);
    while (bson_iter_next(&it)) {
        if (!MatchesOperator(bson_iter_key(&it), *bson_iter_value(&it), values)) return false;
    }
    return true;
}

bool QueryMatcher::MatchesOperator(std::string_view op, const bson_value_t& arg,
                                   const std::vector<bson_value_t>& values) {
    if (op == "$eq") return AnyValue(values, [&](const bson_value_t& v) { return BsonValueOrder::Equal(v, arg); });
    if (op == "$ne") return !MatchesOperator("$eq", arg, values);
    if (op == "$in") return AnyValue(values, [&](const bson_value_t& v) { return InList(v, arg); });
    if (op == "$nin") return !MatchesOperator("$in", arg, values);
    if (op == "$exists") return values.empty() != IsTruthy(arg);
    if (op == "$not") {
        bson_t ops;
        ViewOf(arg, ops);
        return !MatchesOperators(&ops, values);
    }
    if (op == "$size") {
        for (const auto& v : values) {
            bson_t array;
            if (v.value_type == BSON_TYPE_ARRAY && ViewOf(v, array) &&
                static_cast<long double>(bson_count_keys(&array)) == BsonValueOrder::AsLongDouble(arg)) {
                return true;
            }
        }
        return false;
    }
    bool (*accept)(int) = nullptr;
    if (op == "$gt") accept = [](int c) { return c > 0; };
    if (op == "$gte") accept = [](int c) { return c >= 0; };
    if (op == "$lt") accept = [](int c) { return c < 0; };
    if (op == "$lte") accept = [](int c) { return c <= 0; };
    return AnyValue(values, [&](const bson_value_t& v) { return RangeMatch(v, arg, accept); });
}

bool QueryMatcher::AnyValue(const std::vector<bson_value_t>& values, const Predicate& predicate) {
    // A missing field compares as null, like MongoDB's {a: null}.
    if (values.empty()) return predicate(BsonValueOrder::Null());
    for (const auto& v : values) {
        if (predicate(v)) return true;
        bson_t array;
        bson_iter_t it;
        if (v.value_type != BSON_TYPE_ARRAY || !ViewOf(v, array) || !bson_iter_init(&it, &array)) continue;
        while (bson_iter_next(&it)) {
            if (predicate(*bson_iter_value(&it))) return true;
        }
    }
    return false;
}

}  // namespace stilbrook::mongoserver
