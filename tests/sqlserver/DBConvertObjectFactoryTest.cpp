#include <gtest/gtest.h>

#include "base/ConfigSettings.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "engine/TableStruct.h"
#include "parsing/MsSqlDateFormatParser.h"
#include "parsing/ParsingRegistration.h"
#include "platform/Exceptions.h"
#include "support/FakeServers.h"

namespace stilbrook {

namespace {

class ProviderConnection : public test::FakeConnection {
public:
    ProviderConnection(test::FakeDatabase& database, std::string provider)
        : FakeConnection(database), provider_(std::move(provider)) {}
    std::string ProviderName() const override { return provider_; }

private:
    std::string provider_;
};

TEST(DBConvertObjectFactoryTest, ProviderNamesShortenToDatabaseKinds) {
    const std::pair<const char*, const char*> cases[] = {
        {"SQL Server", "MsSql"}, {"Microsoft SQL Server", "MsSql"}, {"DB2", "DB2"}};
    for (const auto& [provider, kind] : cases) {
        EXPECT_EQ(TDBConvertObjectFactory::ShortDatabaseName(provider), kind) << provider;
    }
}

TEST(DBConvertObjectFactoryTest, FetchSizeComesFromTheReadBufferWithinBounds) {
    const std::pair<int, int> cases[] = {{50, 50}, {1, 1}, {65535, 65535}, {0, 50}, {-3, 50}, {65536, 50}};
    for (const auto& [buffer, rows] : cases) EXPECT_EQ(TDBConvertObjectFactory::FetchRows(buffer), rows);
}

TEST(DBConvertObjectFactoryTest, SqlServerGetsTheGenericReaderBoundToTheConnection) {
    test::FakeDatabase database;
    ProviderConnection connection(database, "SQL Server");
    test::FakeDBConvertObjectFactory factory(database);
    EXPECT_THROW(factory.CreateDataReader(), EStilbrook);
    factory.SetConnection(&connection);
    TConfigSettings settings;
    settings.ReadBuffer = 500;
    TConfigSettings::SetCurrent(settings);
    auto reader = factory.CreateDataReader();
    TConfigSettings::SetCurrent(TConfigSettings());
    EXPECT_EQ(factory.GenericReaders, 1);
    EXPECT_EQ(reader->Connection(), &connection);
    EXPECT_EQ(reader->GetFetchRows(), 500);
}

}  // namespace
}  // namespace stilbrook

namespace stilbrook {
namespace {

TEST(DBConvertObjectFactoryTest, DateParserVariantIsFoundByTheDatabaseKind) {
    test::FakeDatabase database;
    test::FakeDBConvertObjectFactory factory(database);
    RegisterParsingClasses();
    auto parser = factory.CreateDateFormatParser("SQL Server");
    EXPECT_NE(dynamic_cast<TMsSqlDateFormatParser*>(parser.get()), nullptr);
    EXPECT_NE(dynamic_cast<TMsSqlDateFormatParser*>(factory.CreateDateFormatParser("MsSql").get()), nullptr);
    try {
        factory.CreateDateFormatParser("Oracle");
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Can not find class type: UOracleDateFormatParser.TOracleDateFormatParser");
    }
}

TEST(TableStructTest, DateParserFollowsTheDatabaseType) {
    RegisterParsingClasses();
    TTableStruct tableStruct;
    EXPECT_EQ(dynamic_cast<TMsSqlDateFormatParser*>(&tableStruct.DateParser()), nullptr)
        << "no database type: the general parser";
    tableStruct.SetDatabaseType("MsSql");
    EXPECT_NE(dynamic_cast<TMsSqlDateFormatParser*>(&tableStruct.DateParser()), nullptr);
}

}  // namespace
}  // namespace stilbrook
