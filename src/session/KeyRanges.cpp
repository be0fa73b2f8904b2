/*
 * Splits a source's rows into ranges of one key column and words each range as SQL or as log text.
 * FindBounds asks the database for the inner bounds, which Condition and Text then take back with
 * a range number counted from 1. Bounds travel as plain text, and Literal turns them into SQL
 * according to the column's type. The conditions join without gap or overlap, since each range
 * excludes its lower bound and includes its upper one.
 */
#include "session/KeyRanges.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBDictionary.h"

namespace stilbrook {

namespace {

// The whole trimmed text must be consumed, so "12a", an empty text and a number beyond 64 bits all
// raise.
std::int64_t WholeNumber(const std::string& text, const std::string& column) {
    std::int64_t value = 0;
    std::string trimmed = Trim(text);
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (error != std::errc() || end != trimmed.data() + trimmed.size()) {
        throw EStilbrook("\"" + text + "\" is no whole number of the key column " + column + ".");
    }
    return value;
}

}  // namespace

// One outer pair of brackets comes off before quoting, so `id` and `[id]` both give `[id]`.
// `column_` keeps the name as it was passed, for messages and the log.
TKeyRanges::TKeyRanges(std::string column, std::string serverType)
    : column_(std::move(column)), type_(LowerCase(Trim(serverType))) {
    std::string name = column_;
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    quoted_ = "[" + ReplaceAll(name, "]", "]]") + "]";
}

bool TKeyRanges::IsInteger() const {
    return type_ == "int" || type_ == "bigint" || type_ == "smallint" || type_ == "tinyint";
}

std::vector<std::string> TKeyRanges::FindBounds(TDBDictionary& dictionary, const std::string& rowsSql,
                                                int count) const {
    // Tested before `count`, so such a key raises even when a single range is asked for.
    if (type_ == "binary" || type_ == "varbinary" || type_ == "timestamp" || type_ == "rowversion" ||
        type_ == "image") {
        throw EStilbrook("The rows cannot be split into ranges of the key column " + column_ + ", of type " + type_ +
                         ".");
    }
    std::vector<std::string> bounds;
    if (count < 2) return bounds;
    if (IsInteger()) {
        std::vector<std::string> ends =
            dictionary.ReadFirstColumn("select min(" + quoted_ + ") from " + rowsSql + " union all select max(" +
                                       quoted_ + ") from " + rowsSql);
        if (ends.size() < 2) return bounds;
        // 128 bits, because the width of a full bigint range, and its product with k, do not fit
        // in 64.
        __int128 low = WholeNumber(ends[0], column_);
        __int128 width = static_cast<__int128>(WholeNumber(ends[1], column_)) - low + 1;
        // Keys 1 to 1000 in 4 ranges: width 1000, bounds 250, 500 and 750. The -1 makes each bound
        // the last key of its range. Multiplying before dividing spreads the remainder over the
        // ranges.
        for (int k = 1; k < count; ++k) bounds.push_back(std::to_string(static_cast<std::int64_t>(low + width * k / count - 1)));
        return bounds;
    }
    // Each group's greatest key comes back in rising order. Six keys a to f in 3 groups give b, d
    // and f; the last is dropped, as the last range is open above.
    std::string tiles = "select max(" + quoted_ + ") from (select " + quoted_ + ", ntile(" + std::to_string(count) +
                        ") over (order by " + quoted_ + ") as stilbrook_tile from " + rowsSql +
                        ") as stilbrook_tiles group by stilbrook_tile order by stilbrook_tile";
    std::vector<std::string> maxima = dictionary.ReadFirstColumn(tiles);
    if (maxima.empty()) return bounds;
    // Fewer rows than ranges: the ranges past the last row are empty.
    for (int k = 0; k + 1 < count; ++k) bounds.push_back(maxima[std::min<std::size_t>(k, maxima.size() - 1)]);
    return bounds;
}

std::string TKeyRanges::Literal(const std::string& bound) const {
    // Parsed and printed again, so a bound that is not a number raises instead of reaching the
    // SQL.
    if (IsInteger()) return std::to_string(WholeNumber(bound, column_));
    // Any other kind is compared with a text literal that SQL Server
    // converts to the column's type; the bound's own quotes are doubled.
    return "N'" + ReplaceAll(bound, "'", "''") + "'";
}

std::string TKeyRanges::Condition(const std::vector<std::string>& bounds, int k) const {
    auto last = static_cast<int>(bounds.size()) + 1;
    // No bounds: the source had no rows when they were drawn; the first
    // range takes whatever is there now.
    if (last == 1) return k == 1 ? "1 = 1" : "1 = 0";
    if (k < 1 || k > last) {
        throw EStilbrook("There is no range " + std::to_string(k) + " of " + std::to_string(last) + ".");
    }
    // A comparison with NULL is never true in SQL, so without the last test a row with a NULL key
    // would fall in no range.
    if (k == 1) return "(" + quoted_ + " <= " + Literal(bounds[0]) + " or " + quoted_ + " is null)";
    // With bounds 250, 500 and 750, range 2 reads `[id] > 250 and [id] <= 500`, and range 4 only
    // `[id] > 750`.
    std::string above = quoted_ + " > " + Literal(bounds[static_cast<std::size_t>(k - 2)]);
    if (k == last) return above;
    return above + " and " + quoted_ + " <= " + Literal(bounds[static_cast<std::size_t>(k - 1)]);
}

// Mirrors the cases of Condition and must change with them. It does not check `k`, which has to be
// from 1 to the number of bounds plus 1.
std::string TKeyRanges::Text(const std::vector<std::string>& bounds, int k) const {
    auto last = static_cast<int>(bounds.size()) + 1;
    if (last == 1) return k == 1 ? "every row" : "no row";
    if (k == 1) return column_ + " <= " + bounds[0] + " or NULL";
    std::string above = column_ + " > " + bounds[static_cast<std::size_t>(k - 2)];
    if (k == last) return above;
    return above + " and " + column_ + " <= " + bounds[static_cast<std::size_t>(k - 1)];
}

}  // namespace stilbrook
