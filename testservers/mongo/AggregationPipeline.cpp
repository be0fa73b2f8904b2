/*
 * Runs an aggregation pipeline over a list of stored documents for the test MongoDB server. The
 * constructor copies the pipeline and checks the shape and name of each stage; Run then passes the
 * documents through the stages in order, the output of one being the input of the next. $group is
 * the involved stage: it evaluates the _id expression for each document, finds or opens the group
 * for it, and feeds the document to that group's accumulators, which are written out at the end.
 * Parsed stages and arguments point into the pipeline's own bytes, so they are valid only while
 * that copy lives.
 */
#include "AggregationPipeline.h"

#include "BsonValueOrder.h"
#include "CommandError.h"
#include "DocumentPath.h"
#include "DocumentProjection.h"
#include "DocumentSorter.h"
#include "QueryMatcher.h"

#include <limits>
#include <map>
#include <string>
#include <string_view>

namespace stilbrook::mongoserver {

namespace {

// Each name here needs its branch in RunStage: what no branch there takes is run as $group.
const char* const kStages[] = {"$match", "$sort", "$skip", "$limit", "$count", "$project", "$group"};

// Makes out a view of the document at the iterator, without copying, so the bytes behind it must
// stay alive. On false, out must not be used. The const_cast is needed because bson_iter_value
// takes a non-const iterator.
bool StageDocument(const bson_iter_t& it, bson_t& out) {
    const bson_value_t* v = bson_iter_value(const_cast<bson_iter_t*>(&it));
    return v->value_type == BSON_TYPE_DOCUMENT && bson_init_static(&out, v->value.v_doc.data, v->value.v_doc.data_len);
}

/// Evaluates a $group expression: "$path", a constant, or a document of those.
void Evaluate(const bson_value_t& expression, const bson_t* doc, bson_t* out, const char* key) {
    // A lone "$" has length 1 and so counts as a constant. A path that is not found gives null, so
    // the key is present in the output either way.
    if (expression.value_type == BSON_TYPE_UTF8 && expression.value.v_utf8.len > 1 &&
        expression.value.v_utf8.str[0] == '$') {
        bson_value_t value;
        if (DocumentPath::FindFirst(doc, expression.value.v_utf8.str + 1, value)) {
            bson_append_value(out, key, -1, &value);
        } else {
            bson_append_null(out, key, -1);
        }
        return;
    }
    bson_t sub, definition;
    bson_iter_t it;
    if (expression.value_type == BSON_TYPE_DOCUMENT &&
        bson_init_static(&definition, expression.value.v_doc.data, expression.value.v_doc.data_len) &&
        bson_iter_init(&it, &definition)) {
        // Each member is evaluated in turn: {c: "$city", n: 1} becomes {c: "Rome", n: 1} for a
        // document whose city is Rome. out must not be appended to until the sub-document is
        // ended.
        bson_append_document_begin(out, key, -1, &sub);
        while (bson_iter_next(&it)) Evaluate(*bson_iter_value(&it), doc, &sub, bson_iter_key(&it));
        bson_append_document_end(out, &sub);
        return;
    }
    // Numbers, plain strings, arrays and the like are copied as they stand; paths inside an array
    // are not resolved.
    bson_append_value(out, key, -1, &expression);
}

/// Running state of one accumulator in one group.
struct Accumulator {
    std::string op;
    // A shallow copy: strings and documents in it still point into the pipeline's bytes.
    bson_value_t argument{};
    // The two flags start true, so a $sum that met no number gives the int32 0. seen tells whether
    // kept holds a value and serves the operators other than $sum and $avg.
    bool allInt32 = true, allInteger = true, seen = false;
    int64_t intSum = 0;
    long double sum = 0;
    int64_t count = 0;
    OwnedBson kept;  // {v: value} for $min/$max/$first/$last

    // Evaluates the argument for one document and either adds it up or decides whether it replaces
    // the kept value. $last has no test of its own, so each document overwrites the one before.
    void Add(const bson_t* doc) {
        OwnedBson evaluated;
        Evaluate(argument, doc, evaluated.get(), "v");
        bson_iter_t it;
        bson_iter_init_find(&it, evaluated.get(), "v");
        const bson_value_t& v = *bson_iter_value(&it);
        if (op == "$sum" || op == "$avg") return AddNumber(v);
        // Comes before the null test, which leaves $first alone: a null in the first document is
        // kept as the result.
        if (op == "$first" && seen) return;
        // Nulls, and so missing paths, do not compete for $min and $max; a group with nothing else
        // ends as null.
        if ((op == "$min" || op == "$max") && v.value_type == BSON_TYPE_NULL) return;
        // On a tie the earlier value stays.
        if (seen && op == "$min" && !(Compare(v) < 0)) return;
        if (seen && op == "$max" && !(Compare(v) > 0)) return;
        kept = OwnedBson();
        bson_append_value(kept.get(), "v", 1, &v);
        seen = true;
    }

    // Negative when v sorts before the kept value. Call it only once seen is set, as kept has no
    // "v" before that.
    int Compare(const bson_value_t& v) const {
        bson_iter_t it;
        bson_iter_init_find(&it, kept.get(), "v");
        return BsonValueOrder::Compare(v, *bson_iter_value(&it));
    }

    void AddNumber(const bson_value_t& v) {
        if (!BsonValueOrder::IsNumber(v.value_type)) return;  // non-numbers are ignored, as in MongoDB
        // Counted after the type test, so $avg divides by the numbers met, not by the documents:
        // 2, "x" and 4 give 3.
        ++count;
        // Kept alongside the integer sum, so there is a total to fall back on when a double turns
        // up or the integers overflow.
        sum += BsonValueOrder::AsLongDouble(v);
        bool isInt = v.value_type == BSON_TYPE_INT32 || v.value_type == BSON_TYPE_INT64;
        allInt32 = allInt32 && v.value_type == BSON_TYPE_INT32;
        // For a double or decimal this reads the wrong union member, but the isInt test below
        // stops the value from being used.
        int64_t i = v.value_type == BSON_TYPE_INT32 ? v.value.v_int32 : v.value.v_int64;
        // Once false it stays false and intSum is no longer updated; from then on only sum counts.
        allInteger = allInteger && isInt && !__builtin_add_overflow(intSum, i, &intSum);
    }

    void Append(bson_t* out, const char* key) const {
        if (op == "$avg") {
            if (count == 0) {
                bson_append_null(out, key, -1);
            } else {
                BSON_APPEND_DOUBLE(out, key, static_cast<double>(sum / count));
            }
        } else if (op == "$sum") {
            // The result type follows the inputs: int32 values stay int32 while the total fits, so
            // 2147483647 + 1 comes out as int64 2147483648. A single int64 among the inputs makes
            // even a small total int64.
            if (allInteger && allInt32 && intSum >= std::numeric_limits<int32_t>::min() &&
                intSum <= std::numeric_limits<int32_t>::max()) {
                BSON_APPEND_INT32(out, key, static_cast<int32_t>(intSum));
            } else if (allInteger) {
                BSON_APPEND_INT64(out, key, intSum);
            } else {
                BSON_APPEND_DOUBLE(out, key, static_cast<double>(sum));
            }
        } else if (!seen) {
            bson_append_null(out, key, -1);
        } else {
            bson_iter_t it;
            bson_iter_init_find(&it, kept.get(), "v");
            bson_append_value(out, key, -1, bson_iter_value(&it));
        }
    }
};

struct GroupState {
    // Stored under the key "_id" so that it can be copied as it is to the front of the result
    // document.
    OwnedBson id;  // {_id: value}
    std::vector<Accumulator> accumulators;
};

// Reads each field but _id, such as {total: {$sum: "$n"}}, as one accumulator. names is filled in
// step with the returned list, so names[i] is the output field of accumulators[i].
std::vector<Accumulator> ParseAccumulators(const bson_t* definition, std::vector<std::string>& names) {
    std::vector<Accumulator> accumulators;
    bson_iter_t it;
    bson_iter_init(&it, definition);
    while (bson_iter_next(&it)) {
        std::string field = bson_iter_key(&it);
        if (field == "_id") continue;
        bson_t accumulatorDoc;
        bson_iter_t op;
        if (!StageDocument(it, accumulatorDoc) || bson_count_keys(&accumulatorDoc) != 1 ||
            !bson_iter_init(&op, &accumulatorDoc) || !bson_iter_next(&op)) {
            throw CommandError(40234, "Location40234", "The field '" + field + "' must be an accumulator object");
        }
        Accumulator a;
        a.op = bson_iter_key(&op);
        a.argument = *bson_iter_value(&op);
        if (a.op == "$count") {  // {$count: {}} is {$sum: 1}
            a.op = "$sum";
            a.argument.value_type = BSON_TYPE_INT32;
            a.argument.value.v_int32 = 1;
        }
        if (a.op != "$sum" && a.op != "$avg" && a.op != "$min" && a.op != "$max" && a.op != "$first" &&
            a.op != "$last") {
            throw CommandError(15952, "Location15952", "unknown group operator '" + a.op + "'");
        }
        names.push_back(field);
        accumulators.push_back(std::move(a));
    }
    return accumulators;
}

}  // namespace

// A bad shape or unknown name is refused here, before a document is touched. What a stage contains
// is checked only when that stage runs.
AggregationPipeline::AggregationPipeline(const bson_t* pipeline) : pipeline_(bson_copy(pipeline)) {
    bson_iter_t it;
    bson_iter_init(&it, pipeline_.get());
    while (bson_iter_next(&it)) {
        bson_t stage;
        bson_iter_t name;
        if (!StageDocument(it, stage) || bson_count_keys(&stage) != 1 || !bson_iter_init(&name, &stage) ||
            !bson_iter_next(&name)) {
            throw CommandError(40323, "Location40323",
                               "A pipeline stage specification object must contain exactly one field.");
        }
        bool known = false;
        for (const char* s : kStages) known = known || std::string_view(bson_iter_key(&name)) == s;
        if (!known) {
            throw CommandError(40324, "Location40324",
                               std::string("Unrecognized pipeline stage name: '") + bson_iter_key(&name) + "'");
        }
    }
}

std::vector<StoredDocument> AggregationPipeline::Run(std::vector<StoredDocument> docs) const {
    bson_iter_t it;
    bson_iter_init(&it, pipeline_.get());
    while (bson_iter_next(&it)) {
        bson_t stage;
        // The result can be ignored, because the constructor has already refused stages that are
        // not documents.
        StageDocument(it, stage);
        docs = RunStage(&stage, std::move(docs));
    }
    return docs;
}

// Expects a stage that passed the constructor, with exactly one key. Takes the documents by value,
// so the stages can filter and reorder the list in place.
std::vector<StoredDocument> AggregationPipeline::RunStage(const bson_t* stage, std::vector<StoredDocument> docs) {
    bson_iter_t it;
    bson_iter_init(&it, stage);
    bson_iter_next(&it);
    std::string_view name = bson_iter_key(&it);
    bson_t definition;
    // False for stages whose value is a number or a string, such as {$limit: 5}; those read the
    // iterator instead.
    bool hasDefinition = StageDocument(it, definition);
    if (name == "$match") {
        QueryMatcher matcher(hasDefinition ? &definition : nullptr);
        std::vector<StoredDocument> kept;
        for (auto& doc : docs) {
            BsonView view(*doc);
            if (matcher.Matches(view.get())) kept.push_back(std::move(doc));
        }
        return kept;
    }
    if (name == "$sort") {
        DocumentSorter(hasDefinition ? &definition : nullptr).Sort(docs);
        return docs;
    }
    if (name == "$skip" || name == "$limit") {
        // Doubles are truncated and non-numeric values come out as 0, which $skip accepts and
        // $limit refuses.
        int64_t n = bson_iter_as_int64(&it);
        if (n < 0 || (name == "$limit" && n == 0))
            throw CommandError::BadValue(std::string(name) + " must be positive");
        auto size = static_cast<int64_t>(docs.size());
        if (name == "$skip") {
            // The smaller of the two keeps the end inside the list: skipping 8 of 5 documents
            // erases 5.
            docs.erase(docs.begin(), docs.begin() + std::min(n, size));
        } else if (n < size) {
            docs.resize(static_cast<size_t>(n));
        }
        return docs;
    }
    if (name == "$count") return CountStage(*bson_iter_value(&it), docs.size());
    if (name == "$project") {
        DocumentProjection projection(hasDefinition ? &definition : nullptr);
        for (auto& doc : docs) {
            BsonView view(*doc);
            OwnedBson out;
            projection.Apply(view.get(), out.get());
            // Replaces the document only after the projection is complete, since view reads the
            // old one until then.
            doc = MakeStored(out.Data(), out.Size());
        }
        return docs;
    }
    // Only $group is left here. An _id must be present, though it may be null, which puts all
    // documents in one group.
    if (!hasDefinition || !bson_has_field(&definition, "_id")) {
        throw CommandError(15955, "Location15955", "a group specification must include an _id");
    }
    return Group(&definition, docs);
}

// The value of $count is the name of the output field: {$count: "n"} over three documents gives
// {n: 3}.
std::vector<StoredDocument> AggregationPipeline::CountStage(const bson_value_t& field, size_t count) {
    if (field.value_type != BSON_TYPE_UTF8 || field.value.v_utf8.len == 0 || field.value.v_utf8.str[0] == '$') {
        throw CommandError(40156, "Location40156", "the count field must be a non-empty string not starting with '$'");
    }
    std::vector<StoredDocument> out;
    if (count == 0) return out;  // MongoDB returns no document at all for zero
    OwnedBson doc;
    BSON_APPEND_INT32(doc.get(), field.value.v_utf8.str, static_cast<int32_t>(count));
    out.push_back(MakeStored(doc.Data(), doc.Size()));
    return out;
}

// Groups come out in the order their first document arrived. Without input documents there is no
// group and the result is empty, even for a constant _id.
std::vector<StoredDocument> AggregationPipeline::Group(const bson_t* definition, const std::vector<StoredDocument>& docs) {
    std::vector<std::string> names;
    const std::vector<Accumulator> prototype = ParseAccumulators(definition, names);
    bson_iter_t idIt;
    bson_iter_init_find(&idIt, definition, "_id");
    const bson_value_t idExpression = *bson_iter_value(&idIt);
    // Serves only to find a group. It stores positions, not pointers, because groups moves its
    // elements as it grows.
    std::map<std::string, size_t> index;  // comparison key of _id -> group
    std::vector<GroupState> groups;
    for (const auto& doc : docs) {
        BsonView view(*doc);
        OwnedBson id;
        // A missing path becomes null here, so documents without the field share the group of
        // those where it is null.
        Evaluate(idExpression, view.get(), id.get(), "_id");
        bson_iter_t it;
        bson_iter_init_find(&it, id.get(), "_id");
        std::string key;
        BsonValueOrder::AppendKey(*bson_iter_value(&it), key);
        // emplace leaves an existing entry alone and returns it. For a new key, groups.size() is
        // the position the group gets when it is pushed below.
        auto [slot, fresh] = index.emplace(key, groups.size());
        if (fresh) {
            // id can be moved away now, as its key has already been built.
            GroupState state{std::move(id), {}};
            for (const auto& a : prototype) {
                // Only the operator and argument are taken from the prototype; the sums, flags and
                // kept value start fresh for each group.
                Accumulator copy;
                copy.op = a.op;
                copy.argument = a.argument;
                state.accumulators.push_back(std::move(copy));
            }
            groups.push_back(std::move(state));
        }
        for (auto& a : groups[slot->second].accumulators) a.Add(view.get());
    }
    std::vector<StoredDocument> out;
    for (const auto& group : groups) {
        OwnedBson doc;
        // Puts _id first, followed by the fields in the order the stage defines them.
        bson_concat(doc.get(), group.id.get());
        for (size_t i = 0; i < names.size(); ++i) group.accumulators[i].Append(doc.get(), names[i].c_str());
        out.push_back(MakeStored(doc.Data(), doc.Size()));
    }
    return out;
}

}  // namespace stilbrook::mongoserver
