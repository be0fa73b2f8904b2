/*
 * Gives the merge of embedded rows one order on two sides: a SQL expression the server sorts by,
 * and a comparison here that has to agree with it. The constructor picks the kind of order from
 * the column's server type and wraps the column in a conversion where the type needs one. Compare
 * then hands two values, still as text, to the comparison of that kind. A change to one side needs
 * the same change to the other, or the merge would take rows that have a parent for rows without
 * one.
 */
#include "embed/EmbedKey.h"

#include <cstdlib>
#include <string>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

// Drops the length or precision and the case, so that "NVarChar(40)" gives "nvarchar" and
// "decimal(18, 2)" gives "decimal".
std::string BaseType(const std::string& serverType) {
    std::string type = LowerCase(Trim(serverType));
    auto paren = type.find('(');
    return Trim(paren == std::string::npos ? type : type.substr(0, paren));
}

/// A UTF-8 sequence's code point and its length; a broken byte stands for
/// itself.
char32_t Decode(std::string_view text, std::size_t at, std::size_t& length) {
    auto byte = static_cast<unsigned char>(text[at]);
    int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text is read as one byte, so the loop below stays
    // inside it. For C3 A9 `more` is 1, and the point is (3 << 6) | 0x29 = 0xE9.
    if (at + static_cast<std::size_t>(more) >= text.size() + (more == 0 ? 1 : 0)) more = 0;
    char32_t point = more == 0 ? byte : byte & (0x3F >> more);
    for (int i = 1; i <= more; ++i) point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    length = static_cast<std::size_t>(more) + 1;
    return point;
}

/// Where a code point sorts in UTF-16, as a binary collation of nvarchar
/// orders: the supplementary planes, written as surrogates, come between
/// U+D7FF and U+E000.
std::uint32_t Utf16Rank(char32_t point) {
    // This is the high surrogate alone: U+1F600 ranks as 0xD83D, before U+E000. CompareText tells
    // apart the points that share one.
    if (point >= 0x10000) return 0xD800 + (point - 0x10000) / 0x400;
    return point;
}

}  // namespace

TEmbedKey::TEmbedKey(std::string column, const std::string& serverType) {
    std::string type = BaseType(serverType);
    if (type == "int" || type == "bigint" || type == "smallint" || type == "tinyint" || type == "bit") {
        order_ = TOrder::Integer;
    } else if (type == "decimal" || type == "numeric" || type == "money" || type == "smallmoney") {
        order_ = TOrder::Decimal;
    } else if (type == "float" || type == "real") {
        order_ = TOrder::Float;
    } else if (type == "char" || type == "varchar" || type == "nchar" || type == "nvarchar") {
        order_ = TOrder::Text;
        column = "convert(nvarchar(4000), " + column + ") collate Latin1_General_BIN2";
    } else if (type == "uniqueidentifier") {
        order_ = TOrder::Guid;
        // SQL Server does not order a uniqueidentifier by its text from left to right, so the text
        // itself is ordered by.
        column = "convert(char(36), " + column + ")";
    } else if (type == "date" || type == "datetime" || type == "datetime2" || type == "smalldatetime" ||
               type == "time") {
        // Written in one width per type, so that their text orders as they do.
        order_ = TOrder::Plain;
    } else {
        throw EStilbrook("Embedded rows cannot be merged in the order of a " + type + " column (" + column + ").");
    }
    sql_ = std::move(column);
}

int TEmbedKey::Compare(const std::optional<std::string_view>& a, const std::optional<std::string_view>& b) const {
    if (!a || !b) return a ? 1 : (b ? -1 : 0);
    switch (order_) {
        case TOrder::Integer: {
            long long x = 0;
            long long y = 0;
            if (TryParseInt64(*a, x) && TryParseInt64(*b, y)) return x < y ? -1 : (x > y ? 1 : 0);
            return CompareDecimal(*a, *b);
        }
        case TOrder::Decimal: return CompareDecimal(*a, *b);
        case TOrder::Float: {
            // The copy ends the text with the null that strtold needs and a view does not promise.
            long double x = std::strtold(std::string(*a).c_str(), nullptr);
            long double y = std::strtold(std::string(*b).c_str(), nullptr);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        case TOrder::Text: return CompareText(*a, *b);
        case TOrder::Guid: return CompareText(UpperCase(std::string(*a)), UpperCase(std::string(*b)));
        case TOrder::Plain: return a->compare(*b) < 0 ? -1 : (a->compare(*b) > 0 ? 1 : 0);
    }
    return 0;
}

// Works on the digits, so that no precision is lost to a floating type. "10.50" comes after "9.75"
// because its whole part is longer, and "-2.5" before "-2.25" because the order of the fractions 5
// and 25 is turned round for negatives.
int TEmbedKey::CompareDecimal(std::string_view a, std::string_view b) {
    bool negativeA = a.starts_with('-');
    bool negativeB = b.starts_with('-');
    if (negativeA != negativeB) return negativeA ? -1 : 1;
    if (negativeA) {
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    // Zeros that add nothing are cut, so that a longer whole part is a larger one and 1.5 equals
    // 1.50.
    auto split = [](std::string_view text, std::string_view& whole, std::string_view& fraction) {
        auto dot = text.find_first_of(".,");
        whole = text.substr(0, dot);
        fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
        while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    };
    std::string_view wholeA, fractionA, wholeB, fractionB;
    split(a, wholeA, fractionA);
    split(b, wholeB, fractionB);
    int order = wholeA.size() != wholeB.size() ? (wholeA.size() < wholeB.size() ? -1 : 1) : wholeA.compare(wholeB);
    if (order == 0) order = fractionA.compare(fractionB);
    order = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return negativeA ? -order : order;
}

int TEmbedKey::CompareText(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t lengthA = 0;
        std::size_t lengthB = 0;
        char32_t x = Decode(a, i, lengthA);
        char32_t y = Decode(b, j, lengthB);
        if (x != y) {
            std::uint32_t rankX = Utf16Rank(x);
            std::uint32_t rankY = Utf16Rank(y);
            if (rankX != rankY) return rankX < rankY ? -1 : 1;
            return x < y ? -1 : 1;
        }
        i += lengthA;
        j += lengthB;
    }
    // One text is the start of the other here, and the shorter comes first.
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

}  // namespace stilbrook
