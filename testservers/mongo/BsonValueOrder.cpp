/*
 * Orders BSON values the way MongoDB sorts them, and turns values into byte keys for equality
 * lookups. Compare looks at type ranks first and goes to a comparison by value only when they tie;
 * embedded documents lead back into CompareDocuments and Compare, so nesting is handled by
 * recursion. AppendKey follows the same structure but writes bytes instead of comparing. The two
 * must change together: values that compare equal have to produce the same key. Keys serve
 * equality only, since their byte order is not the sort order.
 */
#include "BsonValueOrder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace stilbrook::mongoserver {

namespace {

// Needs only operator<, and avoids subtraction, which could overflow for large integers of
// opposite sign.
template <typename T>
int Sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares the common prefix first and lets length decide a tie: "ab" against "abc" matches on two
// bytes, then 2 < 3 gives -1. The memcmp result is reduced to -1 or 1.
int CompareBytes(const void* a, size_t aLen, const void* b, size_t bLen) {
    int c = std::memcmp(a, b, aLen < bLen ? aLen : bLen);
    if (c != 0) return c < 0 ? -1 : 1;
    return Sign(aLen, bLen);
}

int CompareNumbers(const bson_value_t& a, const bson_value_t& b) {
    bool aInt = a.value_type == BSON_TYPE_INT32 || a.value_type == BSON_TYPE_INT64;
    bool bInt = b.value_type == BSON_TYPE_INT32 || b.value_type == BSON_TYPE_INT64;
    // Two integers are compared as int64 with no floating point involved, whatever mix of 32 and
    // 64 bits they have.
    if (aInt && bInt) {
        int64_t x = a.value_type == BSON_TYPE_INT32 ? a.value.v_int32 : a.value.v_int64;
        int64_t y = b.value_type == BSON_TYPE_INT32 ? b.value.v_int32 : b.value.v_int64;
        return Sign(x, y);
    }
    // long double holds every int64 exactly, so mixed comparisons stay exact.
    long double x = BsonValueOrder::AsLongDouble(a);
    long double y = BsonValueOrder::AsLongDouble(b);
    // MongoDB sorts NaN below every other number and equal to itself.
    if (std::isnan(x) || std::isnan(y)) return Sign(!std::isnan(x), !std::isnan(y));
    return Sign(x, y);
}

// The view borrows the value's memory. Lengths come from the BSON value and not from a terminator,
// so zero bytes inside a string count in comparisons and keys.
std::string_view StringOf(const bson_value_t& v) {
    switch (v.value_type) {
        case BSON_TYPE_UTF8:
            return {v.value.v_utf8.str, v.value.v_utf8.len};
        case BSON_TYPE_SYMBOL:
            return {v.value.v_symbol.symbol, v.value.v_symbol.len};
        case BSON_TYPE_CODE:
            return {v.value.v_code.code, v.value.v_code.code_len};
        case BSON_TYPE_CODEWSCOPE:
            return {v.value.v_codewscope.code, v.value.v_codewscope.code_len};
        default:
            return {};
    }
}

int CompareStrings(std::string_view a, std::string_view b) {
    return CompareBytes(a.data(), a.size(), b.data(), b.size());
}

int CompareEmbedded(const uint8_t* aData, uint32_t aLen, const uint8_t* bData, uint32_t bLen) {
    bson_t a, b;
    // Bytes that libbson rejects as a document still get an order, by plain byte comparison,
    // instead of an error.
    if (!bson_init_static(&a, aData, aLen) || !bson_init_static(&b, bData, bLen)) {
        return CompareBytes(aData, aLen, bData, bLen);
    }
    return BsonValueOrder::CompareDocuments(&a, &b);
}

// Both values must already have the same TypeRank, because the switch looks only at the type of a.
// The types may still differ within a rank, such as int32 with double or string with symbol, and
// the helpers read each side by its own type.
int CompareSameRank(const bson_value_t& a, const bson_value_t& b) {
    switch (a.value_type) {
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DECIMAL128:
            return CompareNumbers(a, b);
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL:
        case BSON_TYPE_CODE:
            return CompareStrings(StringOf(a), StringOf(b));
        // Documents and arrays share this code but never meet here, since their ranks are 20 and
        // 25. An array is stored as a document with the keys "0", "1" and so on.
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY:
            return CompareEmbedded(a.value.v_doc.data, a.value.v_doc.data_len, b.value.v_doc.data,
                                   b.value.v_doc.data_len);
        case BSON_TYPE_BINARY: {
            // MongoDB: length first, then subtype, then bytes.
            const auto& x = a.value.v_binary;
            const auto& y = b.value.v_binary;
            if (x.data_len != y.data_len) return Sign(x.data_len, y.data_len);
            if (x.subtype != y.subtype) return Sign<int>(x.subtype, y.subtype);
            return CompareBytes(x.data, x.data_len, y.data, y.data_len);
        }
        // An ObjectId starts with its big-endian timestamp, so byte order also sorts ids by
        // creation second.
        case BSON_TYPE_OID:
            return CompareBytes(a.value.v_oid.bytes, 12, b.value.v_oid.bytes, 12);
        case BSON_TYPE_BOOL:
            return Sign<int>(a.value.v_bool, b.value.v_bool);
        // The milliseconds are signed, so dates before 1970 are negative and sort first.
        case BSON_TYPE_DATE_TIME:
            return Sign(a.value.v_datetime, b.value.v_datetime);
        case BSON_TYPE_TIMESTAMP: {
            int c = Sign(a.value.v_timestamp.timestamp, b.value.v_timestamp.timestamp);
            return c != 0 ? c : Sign(a.value.v_timestamp.increment, b.value.v_timestamp.increment);
        }
        case BSON_TYPE_REGEX: {
            int c = CompareStrings(a.value.v_regex.regex, b.value.v_regex.regex);
            return c != 0 ? c : CompareStrings(a.value.v_regex.options, b.value.v_regex.options);
        }
        case BSON_TYPE_DBPOINTER: {
            int c = CompareStrings({a.value.v_dbpointer.collection, a.value.v_dbpointer.collection_len},
                                   {b.value.v_dbpointer.collection, b.value.v_dbpointer.collection_len});
            return c != 0 ? c : CompareBytes(a.value.v_dbpointer.oid.bytes, 12, b.value.v_dbpointer.oid.bytes, 12);
        }
        case BSON_TYPE_CODEWSCOPE: {
            int c = CompareStrings(StringOf(a), StringOf(b));
            if (c != 0) return c;
            return CompareEmbedded(a.value.v_codewscope.scope_data, a.value.v_codewscope.scope_len,
                                   b.value.v_codewscope.scope_data, b.value.v_codewscope.scope_len);
        }
        default:
            return 0;  // null, undefined, MinKey, MaxKey: one value each
    }
}

void AppendRaw(std::string& out, const void* data, size_t length) {
    out.append(static_cast<const char*>(data), length);
}

// Writes four bytes in the host's byte order, so keys are comparable within one kind of machine
// but are not a portable format. The prefix tells where variable-length data ends when more key
// bytes follow.
void AppendLength(std::string& out, size_t length) {
    auto n = static_cast<uint32_t>(length);
    AppendRaw(out, &n, sizeof n);
}

// Equal numbers must give equal bytes whatever their BSON type, so the tag depends on the value
// and not on the type. Int32 1, int64 1 and double 1.0 all become 'i' plus the same eight bytes,
// while 2.5 becomes 'd' plus its long double bytes.
void AppendNumberKey(const bson_value_t& value, std::string& out) {
    long double v = BsonValueOrder::AsLongDouble(value);
    // NaN has many bit patterns but compares equal to itself here, so the tag alone is the key.
    if (std::isnan(v)) {
        out.push_back('N');
        return;
    }
    // The range test must come before the cast, which is undefined for values outside int64. The
    // upper bound is exclusive because 2^63 itself does not fit. Infinity equals its own floor but
    // fails the range and takes the 'd' path. Negative zero passes and becomes integer 0, the same
    // key as positive zero.
    if (v == std::floor(v) && v >= -9223372036854775808.0L && v < 9223372036854775808.0L) {
        out.push_back('i');
        auto i = static_cast<int64_t>(v);
        AppendRaw(out, &i, sizeof i);
        return;
    }
    out.push_back('d');
    // x87 extended precision keeps its 80 bits in a larger slot whose padding
    // bytes are garbage; elsewhere every byte of long double counts.
    constexpr size_t kSignificant = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
    AppendRaw(out, &v, kSignificant);
}

// Writes each field as name length, name and value key, in stored order. Field order therefore
// matters, as it does in CompareDocuments: {a: 1, b: 2} and {b: 2, a: 1} get different keys.
void AppendEmbeddedKey(const uint8_t* data, uint32_t length, std::string& out) {
    bson_t doc;
    bson_iter_t it;
    if (!bson_init_static(&doc, data, length) || !bson_iter_init(&it, &doc)) return;
    while (bson_iter_next(&it)) {
        AppendLength(out, bson_iter_key_len(&it));
        out.append(bson_iter_key(&it));
        BsonValueOrder::AppendKey(*bson_iter_value(&it), out);
    }
    out.push_back('\0');
}

}  // namespace

// Types that may compare equal by value must share a rank. The size of the gaps carries no meaning
// for Compare, but IsNumber relies on 10 belonging to the numeric types alone, and AppendKey needs
// every rank plus one to fit in a byte.
int BsonValueOrder::TypeRank(bson_type_t type) {
    switch (type) {
        case BSON_TYPE_MINKEY:
            return -1;
        case BSON_TYPE_UNDEFINED:
            return 0;
        case BSON_TYPE_NULL:
            return 5;
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DECIMAL128:
            return 10;
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL:
            return 15;
        case BSON_TYPE_DOCUMENT:
            return 20;
        case BSON_TYPE_ARRAY:
            return 25;
        case BSON_TYPE_BINARY:
            return 30;
        case BSON_TYPE_OID:
            return 35;
        case BSON_TYPE_BOOL:
            return 40;
        case BSON_TYPE_DATE_TIME:
            return 45;
        case BSON_TYPE_TIMESTAMP:
            return 47;
        case BSON_TYPE_REGEX:
            return 50;
        case BSON_TYPE_DBPOINTER:
            return 55;
        case BSON_TYPE_CODE:
            return 60;
        case BSON_TYPE_CODEWSCOPE:
            return 65;
        case BSON_TYPE_MAXKEY:
            return 127;
        default:
            return 0;
    }
}

bool BsonValueOrder::IsNumber(bson_type_t type) {
    return TypeRank(type) == 10;
}

// Anything that is not a number gives 0, which looks like a real zero, so callers that may hold
// other types should ask IsNumber first.
long double BsonValueOrder::AsLongDouble(const bson_value_t& value) {
    switch (value.value_type) {
        case BSON_TYPE_DOUBLE:
            return value.value.v_double;
        case BSON_TYPE_INT32:
            return value.value.v_int32;
        case BSON_TYPE_INT64:
            return static_cast<long double>(value.value.v_int64);
        // Decimal128 has no direct conversion here, so the value goes through its decimal text.
        case BSON_TYPE_DECIMAL128: {
            char text[BSON_DECIMAL128_STRING];
            bson_decimal128_to_string(&value.value.v_decimal128, text);
            if (std::strcmp(text, "NaN") == 0 || std::strcmp(text, "-NaN") == 0) return NAN;
            return std::strtold(text, nullptr);  // reads "Infinity" too
        }
        default:
            return 0;
    }
}

// The rank settles mixed types without looking at the values: the string "5" has rank 15 and the
// number 100 has rank 10, so the string is greater. Int32 1 and double 1.0 tie at rank 10 and then
// compare equal by value.
int BsonValueOrder::Compare(const bson_value_t& a, const bson_value_t& b) {
    int ra = TypeRank(a.value_type);
    int rb = TypeRank(b.value_type);
    if (ra != rb) return Sign(ra, rb);
    return CompareSameRank(a, b);
}

// Walks both documents in step and stops at the first difference. For each pair of fields the type
// rank comes first, then the name, then the value. So {a: "x"} is greater than {b: 1}, because 15
// > 10 is decided before the names are looked at.
int BsonValueOrder::CompareDocuments(const bson_t* a, const bson_t* b) {
    bson_iter_t x, y;
    bool hasX = bson_iter_init(&x, a) && bson_iter_next(&x);
    bool hasY = bson_iter_init(&y, b) && bson_iter_next(&y);
    while (hasX && hasY) {
        int c = Sign(TypeRank(bson_iter_type(&x)), TypeRank(bson_iter_type(&y)));
        if (c == 0) c = CompareStrings(bson_iter_key(&x), bson_iter_key(&y));
        if (c == 0) c = Compare(*bson_iter_value(&x), *bson_iter_value(&y));
        if (c != 0) return c;
        hasX = bson_iter_next(&x);
        hasY = bson_iter_next(&y);
    }
    // At least one side has run out with all earlier fields equal. The document with fields left
    // is greater, so {a: 1} sorts before {a: 1, b: 2}, and two empty documents are equal.
    return Sign<int>(hasX, hasY);
}

// Adds to out without clearing it, so several values can be chained into one compound key. The
// string "ab" gives the byte 16 (rank 15 plus 1), its length 2 in four bytes, then the two
// letters.
void BsonValueOrder::AppendKey(const bson_value_t& value, std::string& out) {
    // Adding 1 moves the lowest rank, -1 for MinKey, to byte 0. MaxKey becomes 128, which is still
    // a distinct byte after the cast to char.
    out.push_back(static_cast<char>(TypeRank(value.value_type) + 1));
    switch (value.value_type) {
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DECIMAL128:
            AppendNumberKey(value, out);
            return;
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL:
        case BSON_TYPE_CODE: {
            auto s = StringOf(value);
            AppendLength(out, s.size());
            out.append(s);
            return;
        }
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY:
            AppendEmbeddedKey(value.value.v_doc.data, value.value.v_doc.data_len, out);
            return;
        case BSON_TYPE_BINARY:
            out.push_back(static_cast<char>(value.value.v_binary.subtype));
            AppendLength(out, value.value.v_binary.data_len);
            AppendRaw(out, value.value.v_binary.data, value.value.v_binary.data_len);
            return;
        case BSON_TYPE_OID:
            AppendRaw(out, value.value.v_oid.bytes, 12);
            return;
        case BSON_TYPE_BOOL:
            out.push_back(value.value.v_bool ? 1 : 0);
            return;
        case BSON_TYPE_DATE_TIME:
            AppendRaw(out, &value.value.v_datetime, 8);
            return;
        // The two halves are written separately so that the key depends on these fields alone and
        // not on the layout of the struct.
        case BSON_TYPE_TIMESTAMP:
            AppendRaw(out, &value.value.v_timestamp.timestamp, 4);
            AppendRaw(out, &value.value.v_timestamp.increment, 4);
            return;
        // Pattern and options are C strings and cannot contain a zero byte, so the terminators
        // keep pattern "ab" with option "i" apart from pattern "a" with options "bi".
        case BSON_TYPE_REGEX:
            out.append(value.value.v_regex.regex).push_back('\0');
            out.append(value.value.v_regex.options).push_back('\0');
            return;
        case BSON_TYPE_DBPOINTER:
            AppendLength(out, value.value.v_dbpointer.collection_len);
            AppendRaw(out, value.value.v_dbpointer.collection, value.value.v_dbpointer.collection_len);
            AppendRaw(out, value.value.v_dbpointer.oid.bytes, 12);
            return;
        case BSON_TYPE_CODEWSCOPE: {
            auto s = StringOf(value);
            AppendLength(out, s.size());
            out.append(s);
            AppendEmbeddedKey(value.value.v_codewscope.scope_data, value.value.v_codewscope.scope_len, out);
            return;
        }
        // Types without a payload, such as null and MinKey, are fully described by the rank byte.
        default:
            return;
    }
}

bson_value_t BsonValueOrder::Null() {
    bson_value_t v{};
    v.value_type = BSON_TYPE_NULL;
    return v;
}

}  // namespace stilbrook::mongoserver
