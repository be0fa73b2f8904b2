#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stilbrook::tds {

enum class SqlTokenKind { Word, QuotedName, String, Number, HexNumber, Variable, SystemVariable, Symbol, Semicolon };

/// One lexical token of T-SQL. `text` holds the unquoted name for quoted
/// names, the unescaped content for strings, and the written form otherwise.
struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Word;
    std::string text;
    bool national = false;     // N'...'
    bool spaceBefore = false;  // whitespace or a comment preceded it
    int line = 1;

    /// Case-insensitive keyword test (words only, never quoted names).
    bool Is(std::string_view word) const;
    bool IsSymbol(std::string_view s) const { return kind == SqlTokenKind::Symbol && text == s; }
    bool IsName() const { return kind == SqlTokenKind::Word || kind == SqlTokenKind::QuotedName; }
    /// The token as SQLite expects it: [x] becomes "x", N'..' becomes '..', 0x.. a blob literal.
    std::string Sql() const;

    static std::string Quote(std::string_view name);         // "name"
    static std::string QuoteString(std::string_view value);  // 'value'
    static std::string Lower(std::string_view s);
    static bool EqualsIgnoreCase(std::string_view a, std::string_view b);
};

using SqlTokens = std::vector<SqlToken>;

/// Appends tokens to SQL text, keeping a space where the source had one.
void AppendSql(std::string& out, const SqlToken& t, const std::string& sql);

}  // namespace stilbrook::tds
