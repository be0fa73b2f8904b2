#pragma once

#include <string>
#include <vector>

namespace stilbrook {

class TDBDictionary;

/// Ranges of a source's rows by one column of its key, so that several
/// processes can share a load: every row falls in exactly one range,
/// whatever rows come and go after the ranges were drawn, as the first range
/// is open below (and takes the rows without a key) and the last open
/// above. N ranges are drawn by N-1 inner bounds; range k (from 1) takes the
/// keys above bound k-1 up to bound k.
class TKeyRanges {
public:
    /// `column` as the source names it, `serverType` its SQL Server type.
    TKeyRanges(std::string column, std::string serverType);

    /// The `count`-1 inner bounds of the rows of `rowsSql` (an item of a FROM
    /// clause), rising, none when it has no rows: for an integer column,
    /// equal widths between its least and greatest value; for any other, the
    /// greatest value of each NTILE(`count`) group but the last. A bound
    /// repeats (and a range is empty) for fewer keys than ranges. Raises for
    /// a key of a kind no range can be drawn on (binary).
    std::vector<std::string> FindBounds(TDBDictionary& dictionary, const std::string& rowsSql, int count) const;
    /// The SQL condition of range `k` (1 to bounds+1) of `bounds`; raises for
    /// a bound that is not a value of the column's kind. Without bounds the
    /// first range takes every row and the others none.
    std::string Condition(const std::vector<std::string>& bounds, int k) const;
    /// The same as the log shows it: "id > 250 and id <= 500".
    std::string Text(const std::vector<std::string>& bounds, int k) const;

    const std::string& Column() const { return column_; }
    /// The column as SQL names it ("[id]").
    const std::string& Quoted() const { return quoted_; }
    /// A value of the column as a SQL literal; raises for one that is not
    /// of its kind.
    std::string Literal(const std::string& bound) const;
    /// An integer column: SQL Server orders its values as MongoDB orders
    /// the numbers the writer makes of them.
    bool IsInteger() const;

private:

    std::string column_;
    std::string quoted_;
    std::string type_;
};

}  // namespace stilbrook
