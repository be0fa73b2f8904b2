#include "QueryMatcher.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>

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

bool QueryEqual(const bson_value_t& value, const bson_value_t& wanted);

bool InList(const bson_value_t& value, const bson_value_t& list) {
    bson_t array;
    bson_iter_t it;
    if (!ViewOf(list, array) || !bson_iter_init(&it, &array)) return false;
    while (bson_iter_next(&it)) {
        if (QueryEqual(value, *bson_iter_value(&it))) return true;
    }
    return false;
}

bool IsTruthy(const bson_value_t& v) {
    switch (v.value_type) {
        case BSON_TYPE_BOOL:
            return v.value.v_bool;
        case BSON_TYPE_NULL:
        case BSON_TYPE_UNDEFINED:
            return false;
        default:
            return !BsonValueOrder::IsNumber(v.value_type) || BsonValueOrder::AsLongDouble(v) != 0;
    }
}

const char* const kFieldOperators[] = {"$eq",     "$ne",  "$gt",   "$gte",   "$lt",      "$lte",  "$in",  "$nin",
                                       "$exists", "$not", "$size", "$regex", "$options", "$type", "$all", "$elemMatch"};

/// BSON type numbers by the names $type accepts.
const std::pair<const char*, int> kTypeAliases[] = {
    {"double", 1},    {"string", 2},     {"object", 3},      {"array", 4},    {"binData", 5},
    {"undefined", 6}, {"objectId", 7},   {"bool", 8},        {"date", 9},     {"null", 10},
    {"regex", 11},    {"dbPointer", 12}, {"javascript", 13}, {"symbol", 14},  {"javascriptWithScope", 15},
    {"int", 16},      {"timestamp", 17}, {"long", 18},       {"decimal", 19}, {"minKey", -1},
    {"maxKey", 127},
};

/// The type number(s) a $type argument names; "number" is 0 here.
int TypeNumber(const bson_value_t& arg) {
    if (arg.value_type == BSON_TYPE_UTF8) {
        std::string_view name(arg.value.v_utf8.str, arg.value.v_utf8.len);
        if (name == "number") return 0;
        for (const auto& [alias, number] : kTypeAliases) {
            if (name == alias) return number;
        }
        throw CommandError::BadValue("Unknown type name alias: " + std::string(name));
    }
    if (BsonValueOrder::IsNumber(arg.value_type)) return static_cast<int>(BsonValueOrder::AsLongDouble(arg));
    throw CommandError::TypeMismatch("type must be represented as a number or a string");
}

bool HasType(const bson_value_t& value, const bson_value_t& arg) {
    if (arg.value_type == BSON_TYPE_ARRAY) {  // any of several types
        bson_t list;
        bson_iter_t it;
        if (!bson_init_static(&list, arg.value.v_doc.data, arg.value.v_doc.data_len) || !bson_iter_init(&it, &list)) {
            return false;
        }
        while (bson_iter_next(&it)) {
            if (HasType(value, *bson_iter_value(&it))) return true;
        }
        return false;
    }
    int wanted = TypeNumber(arg);
    if (wanted == 0) return BsonValueOrder::IsNumber(value.value_type);
    int actual = value.value_type == BSON_TYPE_MINKEY ? -1 : static_cast<int>(value.value_type);
    return actual == wanted;
}

/// Compiled patterns, per thread: a query applies the same few patterns to
/// every document.
const std::regex& CompiledRegex(std::string_view pattern, std::string_view options) {
    thread_local std::map<std::string, std::regex> cache;
    std::string key = std::string(options) + '/' + std::string(pattern);
    auto hit = cache.find(key);
    if (hit != cache.end()) return hit->second;
    auto flags = std::regex::ECMAScript;
    for (char option : options) {
        if (option == 'i') {
            flags |= std::regex::icase;
        } else if (option == 'm') {
            flags |= std::regex::multiline;
        } else {
            throw CommandError::BadValue(std::string("unsupported regex option: ") + option);
        }
    }
    if (cache.size() > 256) cache.clear();
    try {
        return cache.emplace(key, std::regex(std::string(pattern), flags)).first->second;
    } catch (const std::regex_error& e) {
        throw CommandError(51091, "Location51091", "Regular expression is invalid: " + std::string(e.what()));
    }
}

bool RegexMatch(const bson_value_t& value, std::string_view pattern, std::string_view options) {
    const std::regex& re = CompiledRegex(pattern, options);
    if (value.value_type == BSON_TYPE_UTF8) {
        return std::regex_search(value.value.v_utf8.str, value.value.v_utf8.str + value.value.v_utf8.len, re);
    }
    if (value.value_type == BSON_TYPE_SYMBOL) {
        return std::regex_search(value.value.v_symbol.symbol, value.value.v_symbol.symbol + value.value.v_symbol.len,
                                 re);
    }
    return false;
}

/// Equality as a query means it: a regex value matches strings by pattern.
bool QueryEqual(const bson_value_t& value, const bson_value_t& wanted) {
    if (wanted.value_type == BSON_TYPE_REGEX &&
        RegexMatch(value, wanted.value.v_regex.regex, wanted.value.v_regex.options)) {
        return true;
    }
    return BsonValueOrder::Equal(value, wanted);
}

bool IsKnownFieldOperator(std::string_view op) {
    for (const char* known : kFieldOperators) {
        if (op == known) return true;
    }
    return false;
}

}  // namespace

QueryMatcher::QueryMatcher(const bson_t* filter) : filter_(filter ? bson_copy(filter) : bson_new()) {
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

bool QueryMatcher::SingleId(bson_value_t& id) const {
    bson_iter_t it;
    if (bson_count_keys(filter_.get()) != 1 || !bson_iter_init_find(&it, filter_.get(), "_id")) return false;
    // Operator documents, arrays and regexes match by content; a plain
    // document is an "_id" of its own (a composite key), found by the index.
    if (BSON_ITER_HOLDS_ARRAY(&it) || BSON_ITER_HOLDS_REGEX(&it)) return false;
    if (BSON_ITER_HOLDS_DOCUMENT(&it) && IsOperatorDocument(*bson_iter_value(&it))) return false;
    id = *bson_iter_value(&it);
    return true;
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
            if (!ViewOf(*value, clauses) || value->value_type != BSON_TYPE_ARRAY || bson_count_keys(&clauses) == 0) {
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
        if ((op == "$in" || op == "$nin" || op == "$all") && t != BSON_TYPE_ARRAY) {
            throw CommandError::BadValue(std::string(op) + " needs an array");
        }
        if (op == "$type") HasType(BsonValueOrder::Null(), *bson_iter_value(&it));  // throws on bad names
        if (op == "$elemMatch" && t != BSON_TYPE_DOCUMENT) throw CommandError::BadValue("$elemMatch needs an Object");
        if (op == "$not" && t != BSON_TYPE_REGEX) {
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

bool QueryMatcher::MatchesLogical(std::string_view op, const bson_value_t& clauses, const bson_t* doc) {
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

bool QueryMatcher::MatchesField(std::string_view path, const bson_value_t& condition, const bson_t* doc) {
    auto values = DocumentPath::Collect(doc, path);
    if (IsOperatorDocument(condition)) {
        bson_t ops;
        ViewOf(condition, ops);
        return MatchesOperators(&ops, values);
    }
    return AnyValue(values, [&](const bson_value_t& v) { return QueryEqual(v, condition); });
}

bool QueryMatcher::MatchesOperators(const bson_t* operators, const std::vector<bson_value_t>& values) {
    bson_iter_t it;
    bson_iter_init(&it, operators);
    while (bson_iter_next(&it)) {
        std::string_view op = bson_iter_key(&it);
        if (op == "$options") continue;  // read together with $regex
        bool ok = op == "$regex" ? MatchesRegex(*bson_iter_value(&it), operators, values)
                                 : MatchesOperator(op, *bson_iter_value(&it), values);
        if (!ok) return false;
    }
    return true;
}

bool QueryMatcher::MatchesRegex(const bson_value_t& arg, const bson_t* operators,
                                const std::vector<bson_value_t>& values) {
    std::string_view pattern, options;
    if (arg.value_type == BSON_TYPE_REGEX) {
        pattern = arg.value.v_regex.regex;
        options = arg.value.v_regex.options;
    } else if (arg.value_type == BSON_TYPE_UTF8) {
        pattern = std::string_view(arg.value.v_utf8.str, arg.value.v_utf8.len);
    } else {
        throw CommandError::BadValue("$regex has to be a string");
    }
    bson_iter_t it;
    if (bson_iter_init_find(&it, operators, "$options") && BSON_ITER_HOLDS_UTF8(&it))
        options = bson_iter_utf8(&it, nullptr);
    return AnyValue(values, [&](const bson_value_t& v) { return RegexMatch(v, pattern, options); });
}

bool QueryMatcher::MatchesElement(const bson_value_t& arg, const std::vector<bson_value_t>& values) {
    bson_t condition;
    ViewOf(arg, condition);
    bool operatorForm = IsOperatorDocument(arg) && !bson_has_field(&condition, "$and") &&
                        !bson_has_field(&condition, "$or") && !bson_has_field(&condition, "$nor");
    for (const auto& v : values) {
        bson_t array;
        bson_iter_t it;
        if (v.value_type != BSON_TYPE_ARRAY || !ViewOf(v, array) || !bson_iter_init(&it, &array)) continue;
        while (bson_iter_next(&it)) {
            const bson_value_t& element = *bson_iter_value(&it);
            bson_t elementDoc;
            if (operatorForm ? MatchesOperators(&condition, {element})
                             : (element.value_type == BSON_TYPE_DOCUMENT && ViewOf(element, elementDoc) &&
                                MatchesExpression(&condition, &elementDoc))) {
                return true;
            }
        }
    }
    return false;
}

bool QueryMatcher::MatchesAllOf(const bson_value_t& arg, const std::vector<bson_value_t>& values) {
    bson_t wanted;
    bson_iter_t it;
    if (!ViewOf(arg, wanted) || !bson_iter_init(&it, &wanted)) return false;
    bool any = false;
    while (bson_iter_next(&it)) {
        if (!AnyValue(values, [&](const bson_value_t& v) { return QueryEqual(v, *bson_iter_value(&it)); }))
            return false;
        any = true;
    }
    return any;  // {$all: []} matches nothing
}

bool QueryMatcher::MatchesOperator(std::string_view op, const bson_value_t& arg,
                                   const std::vector<bson_value_t>& values) {
    if (op == "$eq") return AnyValue(values, [&](const bson_value_t& v) { return BsonValueOrder::Equal(v, arg); });
    if (op == "$type")
        return !values.empty() && AnyValue(values, [&](const bson_value_t& v) { return HasType(v, arg); });
    if (op == "$elemMatch") return MatchesElement(arg, values);
    if (op == "$all") return MatchesAllOf(arg, values);
    if (op == "$ne") return !MatchesOperator("$eq", arg, values);
    if (op == "$in") return AnyValue(values, [&](const bson_value_t& v) { return InList(v, arg); });
    if (op == "$nin") return !MatchesOperator("$in", arg, values);
    if (op == "$exists") return values.empty() != IsTruthy(arg);
    if (op == "$not" && arg.value_type == BSON_TYPE_REGEX) {
        return !AnyValue(values, [&](const bson_value_t& v) { return QueryEqual(v, arg); });
    }
    if (op == "$not") {
        bson_t ops;
        ViewOf(arg, ops);
        return !MatchesOperators(&ops, values);
    }
    if (op == "$size") {
        return std::any_of(values.begin(), values.end(), [&](const bson_value_t& v) {
            bson_t array;
            return v.value_type == BSON_TYPE_ARRAY && ViewOf(v, array) &&
                   static_cast<long double>(bson_count_keys(&array)) == BsonValueOrder::AsLongDouble(arg);
        });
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
