#include "sqlserver/DBConvertObjectFactory.h"

#include "base/ConfigSettings.h"
#include "parsing/DatabaseDateParsers.h"
#include "parsing/DateFormatParser.h"
#include "platform/Exceptions.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBReader.h"
#include "sqlserver/UniDBReader.h"

namespace stilbrook {

namespace {

constexpr int kDefaultFetchRows = 50;
constexpr int kMaxFetchRows = 65535;

}  // namespace

std::string TDBConvertObjectFactory::ShortDatabaseName(const std::string& providerName) {
    return TDatabaseDateParsers::KindOf(providerName);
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
    return TDatabaseDateParsers::Create(databaseName);
}

}  // namespace stilbrook
