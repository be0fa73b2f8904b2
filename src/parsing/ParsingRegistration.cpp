/*
 * Registers the SQL Server date parser with TRttiUtil, which has to happen before it is requested
 * by name.
 */
#include "parsing/ParsingRegistration.h"

#include "base/RttiUtil.h"
#include "parsing/MsSqlDateFormatParser.h"

namespace stilbrook {

void RegisterParsingClasses() { TRttiUtil::RegisterClass<TMsSqlDateFormatParser>(); }

}  // namespace stilbrook
