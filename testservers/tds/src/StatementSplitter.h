#pragma once

#include <vector>

#include "SqlToken.h"

namespace stilbrook::tds {

/// Cuts a batch into statements. T-SQL needs no ';' between statements, so
/// a statement also ends where a keyword that can only begin a new one
/// appears at the top level ("select 1 select 2", "insert ... values (1) select ...").
class StatementSplitter {
public:
    static std::vector<SqlTokens> Split(const SqlTokens& tokens);
    /// Index of the first token at paren depth 0 (from `from`) that begins a
    /// statement, or tokens.size(). Used to find the body of IF.
    static size_t NextStatementStart(const SqlTokens& tokens, size_t from);
    static bool IsStartKeyword(const SqlToken& t);
};

}  // namespace stilbrook::tds
