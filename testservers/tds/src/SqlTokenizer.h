#pragma once

#include <string_view>

#include "SqlToken.h"

namespace stilbrook::tds {

/// Splits T-SQL text into tokens, dropping comments. Throws SqlError 105
/// for an unclosed string or quoted name.
class SqlTokenizer {
public:
    static SqlTokens Tokenize(std::string_view sql);
};

}  // namespace stilbrook::tds
