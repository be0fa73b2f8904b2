#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace stilbrook {

/// A value of a column that rises with every change of a row: how far a run
/// of a nightly job read. It is kept in canonical text, and only that text,
/// made from the parsed value, ever reaches a statement.
class TIncrementalMark {
public:
    enum class TKind { RowVersion, DateTime, Integer };

    /// The kind of a column by its server type name; none for a type whose
    /// values do not rise with the changes of a row.
    static std::optional<TKind> KindOf(const std::string& serverType);
    /// As `KindOf`, but raises, naming the column, for a type of no kind.
    static TKind KindOfType(const std::string& column, const std::string& serverType);
    /// "rowversion", "datetime", "integer".
    static std::string KindName(TKind kind);
    /// A value as the server or an earlier run gave it ("0x00000000000007D1"
    /// or "00000000000007D1", "2024-05-01T10:00:00.1234567", "-12"); raises
    /// when it is not one of its kind.
    static TIncrementalMark FromText(TKind kind, std::string_view text);

    TKind Kind() const { return kind_; }
    /// "0x00000000000007D1", "2024-05-01T10:00:00.1234567", "-12".
    const std::string& Text() const { return text_; }
    /// The value as a SQL Server literal.
    std::string Literal() const;
    /// Whether this value comes before `other` (of the same kind).
    bool Below(const TIncrementalMark& other) const;
    /// The rowversion just below this one (at least 0).
    TIncrementalMark Before() const;
    /// The date and time `seconds` earlier (not before 0001-01-01).
    TIncrementalMark SecondsEarlier(int seconds) const;

private:
    TIncrementalMark(TKind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    TKind kind_;
    std::string text_;
};

}  // namespace stilbrook
