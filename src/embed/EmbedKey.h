#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stilbrook {

/// One column of the order the embedded rows are merged in: the SQL that
/// orders by it (and gives its value), and how two of its values compare
/// here, so that the merge of two streams sees them in the order SQL Server
/// sent them. Text is ordered by code point (a binary collation), so that
/// no collation of the server has to be known here.
class TEmbedKey {
public:
    /// `column` as SQL names it ("[e1].[order_id]"), `serverType` its type
    /// ("int", "nvarchar(40)"). Raises for a type no order can be kept of
    /// (xml, sql_variant, a date with its offset, ...).
    TEmbedKey(std::string column, const std::string& serverType);

    /// The expression to order by and to select.
    const std::string& Sql() const { return sql_; }
    /// Below 0, 0 or above 0 as `a` comes before, with or after `b`; no
    /// value (NULL) comes first, as SQL Server orders it.
    int Compare(const std::optional<std::string_view>& a, const std::optional<std::string_view>& b) const;

private:
    enum class TOrder { Integer, Decimal, Float, Text, Guid, Plain };

    static int CompareDecimal(std::string_view a, std::string_view b);
    static int CompareText(std::string_view a, std::string_view b);

    std::string sql_;
    TOrder order_ = TOrder::Plain;
};

}  // namespace stilbrook
