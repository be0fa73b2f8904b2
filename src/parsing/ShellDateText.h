#pragma once

#include <string_view>

#include "parsing/DateParseResult.h"
#include "parsing/DateTimeValue.h"

namespace stilbrook {

/// Reads the shell form ISODate("2021-03-04T05:06:07.123+01:00"), blanks
/// around it allowed; the text between the quotes is read by ParseIsoDate.
/// Raises EConvertError naming the whole value and what is wrong with it.
TDateParseResult ParseIsoDateText(std::string_view value);

/// Reads "yyyy-mm-dd", optionally followed by "Thh:mm", "Thh:mm:ss" or
/// "Thh:mm:ss.f..." (any number of fraction digits, those past nanoseconds
/// dropped) and an offset after the time: "Z", "+hh:mm", "+hhmm" or "+hh"
/// (or with "-"), at most 14 hours either way. The clock time is kept as
/// written and the offset reported apart. Raises EConvertError saying what
/// is wrong: a field of other digits, text left over, an offset out of
/// range, an impossible date or time.
TDateParseResult ParseIsoDate(std::string_view text);

/// Reads the inside of the shell form Date(year, month, day), month counted
/// from 1; midnight of that date. Raises EConvertError when a part is not a
/// number or the date is impossible.
TDateTimeValue ParseDateTriple(std::string_view text);

}  // namespace stilbrook
