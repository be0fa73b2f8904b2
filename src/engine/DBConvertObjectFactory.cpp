#include "engine/DBConvertObjectFactory.h"

#include "base/ConfigSettings.h"
#include "base/RttiUtil.h"
#include "parsing/DateFormatParser.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBReader.h"
#include "sqlserver/UniDBReader.h"

namespace stilbrook {

namespace {

constexpr int kDefaultFetchRows = 50;
constexpr int kMaxFetchRows = 65535;

}  // namespace

std::string TDBConvertObjectFactory::ShortDatabaseName(const std::string& providerName) {
    // SQL Server is the one kind of source; any other name stays as it is.
    return LowerCase(providerName).find("sql server") != std::string::npos ? "MsSql" : providerName;
}

int TDBConvertObjectFactory::FetchRows(int readBuffer) {
    return readBuffer <= 0 || readBuffer > kMaxFetchRows ? kDefaultFetchRows : readBuffer;
}

std::unique_ptr<TDBReader> TDBConvertObjectFactory::NewGenericReader() { return std::make_unique<TUniDBReader>(); }

std::unique_ptr<TDBReader> TDBConvertObjectFactory::CreateDataReader() {
    if (connection_ == nullptr) throw EStilbrook("The source database is not connected.");
    std::unique_ptr<TDBReader> reader = NewGenericReader();
    reader->SetConnection(*connection_);
    reader->SetFetchRows(FetchRows(TConfigSettings::Current().ReadBuffer));
    return reader;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::CreateDateFormatParser(
    const std::string& databaseName) {
    std::string kind = ShortDatabaseName(databaseName);
    return TRttiUtil::CreateAs<TDateFormatParser>(
        "U" + kind + "DateFormatParser" + ".T" + kind + "DateFormatParser", "TDateFormatParser");
}

}  // namespace stilbrook
