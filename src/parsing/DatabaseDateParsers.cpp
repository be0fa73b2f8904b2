#include "parsing/DatabaseDateParsers.h"

#include "base/RttiUtil.h"
#include "parsing/DateFormatParser.h"
#include "platform/TextUtil.h"

namespace stilbrook {

std::string TDatabaseDateParsers::KindOf(const std::string& providerName) {
    // SQL Server is the one kind of source; any other name stays as it is.
    return LowerCase(providerName).find("sql server") != std::string::npos ? "MsSql" : providerName;
}

std::unique_ptr<TDateFormatParser> TDatabaseDateParsers::Create(const std::string& databaseName) {
    const std::string kind = KindOf(databaseName);
    return TRttiUtil::CreateAs<TDateFormatParser>(
        "U" + kind + "DateFormatParser" + ".T" + kind + "DateFormatParser", "TDateFormatParser");
}

}  // namespace stilbrook
