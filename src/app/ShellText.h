#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace stilbrook {

/// `text` as one word of a POSIX shell command: enclosed in single quotes,
/// each embedded single quote written '\''. Nothing inside can expand, split
/// or end the command, whatever the text holds.
std::string ShellQuote(std::string_view text);

/// Reads back a word `ShellQuote` wrote: single-quoted parts and \' joined
/// without blanks. std::nullopt for anything else.
std::optional<std::string> ShellUnquote(std::string_view word);

/// A name=value argument: the bare name when it is a plain word (as users
/// type it), then "=" and the quoted value; otherwise the whole argument quoted.
std::string ShellParam(std::string_view name, std::string_view value);

}  // namespace stilbrook
