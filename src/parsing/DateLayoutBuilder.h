#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parsing/DateLayout.h"

namespace stilbrook {

/// Turns a layout name ("yyyy-mm-dd hh24:mi:ss") into its regular expression
/// and group tokens. The name is read left to right, longest piece first;
/// a handful of catalogue layouts carry hand-written expressions instead.
class TDateLayoutBuilder {
public:
    /// Raises EStilbrook for a name with a piece the vocabulary lacks.
    static TDateLayout Build(std::string_view name);

    /// Every parenthesised piece of an expression, in order: an opening
    /// parenthesis, then up to the last closing one before the next opening one.
    static std::vector<std::string> GroupTexts(std::string_view expression);
};

}  // namespace stilbrook
