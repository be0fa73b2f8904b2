#pragma once

#include <string_view>

#include "parsing/DateParseResult.h"
#include "parsing/DateTimeValue.h"

namespace stilbrook {

/// Reads the shell form ISODate("2021-03-04T05:06:07.123+01:00"). The clock
/// time is kept as written; a trailing "Z" or "+hh:mm" / "-hh:mm" is
/// reported as the offset. Raises EConvertError when the date part is not
/// numbers (also when the quotes are single ones) or the date is impossible.
TDateParseResult ParseIsoDateText(std::string_view value);

/// Reads the inside of the shell form Date(year, month, day), month counted
/// from 1; midnight of that date. Raises EConvertError when a part is not a
/// number or the date is impossible.
TDateTimeValue ParseDateTriple(std::string_view text);

}  // namespace stilbrook
