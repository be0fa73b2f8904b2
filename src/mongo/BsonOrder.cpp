/*
 * Gives the sort order of two BSON values or documents as -1, 0 or 1. Compare settles the type
 * group first and looks at content only within one group. Embedded documents and arrays lead back
 * into CompareDocuments, which calls Compare on their fields, so the recursion goes as deep as the
 * data nests. Nothing is kept between calls, and 0 means that two values sort alike, not that they
 * are identical.
 */
#include "mongo/BsonOrder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace stilbrook {

namespace {

template <typename T>
int Sign(T a, T b) {
    // Comparing instead of subtracting keeps unsigned lengths and 64-bit values from wrapping
    // around.
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareBytes(const void* a, std::size_t aLength, const void* b, std::size_t bLength) {
    // Only the shared length is compared, then the shorter one sorts first: "ab" against "abc"
    // ties on two bytes and gives Sign(2, 3) = -1.
    int c = std::memcmp(a, b, aLength < bLength ? aLength : bLength);
    if (c != 0) return c < 0 ? -1 : 1;
    return Sign(aLength, bLength);
}

int CompareText(std::string_view a, std::string_view b) { return CompareBytes(a.data(), a.size(), b.data(), b.size()); }

int CompareEmbedded(const std::uint8_t* a, std::uint32_t aLength, const std::uint8_t* b, std::uint32_t bLength) {
    bson_t x;
    bson_t y;
    // Bytes that libbson does not accept as a document still need an order, so both sides are then
    // compared as plain bytes.
    if (!bson_init_static(&x, a, aLength) || !bson_init_static(&y, b, bLength)) {
        return CompareBytes(a, aLength, b, bLength);
    }
    return TBsonOrder::CompareDocuments(&x, &y);
}

}  // namespace

// Only the order of the numbers matters. Types that share one meet in CompareSameRank, which
// therefore has to cope with two different types.
int TBsonOrder::Rank(bson_type_t type) {
    switch (type) {
        case BSON_TYPE_MINKEY: return 0;
        case BSON_TYPE_UNDEFINED:
        case BSON_TYPE_NULL: return 1;
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DECIMAL128: return 2;
        case BSON_TYPE_UTF8:
        case BSON_TYPE_SYMBOL: return 3;
        case BSON_TYPE_DOCUMENT: return 4;
        case BSON_TYPE_ARRAY: return 5;
        case BSON_TYPE_BINARY: return 6;
        case BSON_TYPE_OID: return 7;
        case BSON_TYPE_BOOL: return 8;
        case BSON_TYPE_DATE_TIME: return 9;
        case BSON_TYPE_TIMESTAMP: return 10;
        case BSON_TYPE_REGEX: return 11;
        case BSON_TYPE_MAXKEY: return 13;
        default: return 12;  // code, pointers: not what a row becomes
    }
}

long double TBsonOrder::AsLongDouble(const bson_value_t& value) {
    switch (value.value_type) {
        case BSON_TYPE_DOUBLE: return value.value.v_double;
        case BSON_TYPE_INT32: return value.value.v_int32;
        case BSON_TYPE_INT64: return static_cast<long double>(value.value.v_int64);
        case BSON_TYPE_DECIMAL128: {
            char text[BSON_DECIMAL128_STRING];
            bson_decimal128_to_string(&value.value.v_decimal128, text);
            if (std::strstr(text, "NaN") != nullptr) return NAN;
            return std::strtold(text, nullptr);
        }
        default: return 0;
    }
}

int TBsonOrder::CompareNumbers(const bson_value_t& a, const bson_value_t& b) {
    bool aWhole = a.value_type == BSON_TYPE_INT32 || a.value_type == BSON_TYPE_INT64;
    bool bWhole = b.value_type == BSON_TYPE_INT32 || b.value_type == BSON_TYPE_INT64;
    // Whole numbers are compared as int64, because a floating type may not hold all their digits.
    if (aWhole && bWhole) {
        std::int64_t x = a.value_type == BSON_TYPE_INT32 ? a.value.v_int32 : a.value.v_int64;
        std::int64_t y = b.value_type == BSON_TYPE_INT32 ? b.value.v_int32 : b.value.v_int64;
        return Sign(x, y);
    }
    // Any other pair meets in one type, so the int32 5 and the double 5 give 0.
    long double x = AsLongDouble(a);
    long double y = AsLongDouble(b);
    // NaN sorts below every other number.
    if (std::isnan(x) || std::isnan(y)) return Sign(!std::isnan(x), !std::isnan(y));
    return Sign(x, y);
}

int TBsonOrder::CompareSameRank(const bson_value_t& a, const bson_value_t& b) {
    switch (a.value_type) {
        case BSON_TYPE_DOUBLE:
        case BSON_TYPE_INT32:
        case BSON_TYPE_INT64:
        case BSON_TYPE_DECIMAL128: return CompareNumbers(a, b);
        case BSON_TYPE_UTF8:
            // A symbol shares the rank of strings, so the type of `b` has to be checked before its
            // string member is read.
            if (b.value_type != BSON_TYPE_UTF8) return Sign(a.value_type, b.value_type);
            return CompareText({a.value.v_utf8.str, a.value.v_utf8.len}, {b.value.v_utf8.str, b.value.v_utf8.len});
        // BSON stores an array as a document with the keys "0", "1" and so on, so one walk serves
        // both.
        case BSON_TYPE_DOCUMENT:
        case BSON_TYPE_ARRAY:
            return CompareEmbedded(a.value.v_doc.data, a.value.v_doc.data_len, b.value.v_doc.data,
                                   b.value.v_doc.data_len);
        case BSON_TYPE_BINARY: {
            const auto& x = a.value.v_binary;
            const auto& y = b.value.v_binary;
            // Length decides before content: the two bytes FF FF sort before the three bytes 00 00
            // 00.
            if (x.data_len != y.data_len) return Sign(x.data_len, y.data_len);
            if (x.subtype != y.subtype) return Sign<int>(x.subtype, y.subtype);
            return CompareBytes(x.data, x.data_len, y.data, y.data_len);
        }
        case BSON_TYPE_OID: return CompareBytes(a.value.v_oid.bytes, 12, b.value.v_oid.bytes, 12);
        case BSON_TYPE_BOOL: return Sign<int>(a.value.v_bool, b.value.v_bool);
        case BSON_TYPE_DATE_TIME: return Sign(a.value.v_datetime, b.value.v_datetime);
        case BSON_TYPE_TIMESTAMP: {
            int c = Sign(a.value.v_timestamp.timestamp, b.value.v_timestamp.timestamp);
            return c != 0 ? c : Sign(a.value.v_timestamp.increment, b.value.v_timestamp.increment);
        }
        // Content plays no part here: two nulls give 0, and so do two different regexes.
        default: return Sign(a.value_type, b.value_type);
    }
}

int TBsonOrder::Compare(const bson_value_t& a, const bson_value_t& b) {
    int c = Sign(Rank(a.value_type), Rank(b.value_type));
    return c != 0 ? c : CompareSameRank(a, b);
}

int TBsonOrder::CompareDocuments(const bson_t* a, const bson_t* b) {
    bson_iter_t x;
    bson_iter_t y;
    bool moreX = bson_iter_init(&x, a) && bson_iter_next(&x);
    bool moreY = bson_iter_init(&y, b) && bson_iter_next(&y);
    while (moreX && moreY) {
        // Type group comes before name, and name before value: {b: 1} sorts before {a: "x"}, since
        // rank 2 is below rank 3.
        int c = Sign(Rank(bson_iter_type(&x)), Rank(bson_iter_type(&y)));
        if (c == 0) c = CompareText(bson_iter_key(&x), bson_iter_key(&y));
        if (c == 0) c = Compare(*bson_iter_value(&x), *bson_iter_value(&y));
        if (c != 0) return c;
        moreX = bson_iter_next(&x);
        moreY = bson_iter_next(&y);
    }
    // When all shared fields tie, the document with fields left sorts later: {a: 1} against {a: 1,
    // b: 2} gives Sign(0, 1) = -1.
    return Sign<int>(moreX, moreY);
}

}  // namespace stilbrook
