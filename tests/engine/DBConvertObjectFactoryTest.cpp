#include <gtest/gtest.h>

#include "base/ConfigSettings.h"
#include "base/RttiUtil.h"
#include "engine/DBConvertGlobalStore.h"
#include "engine/DBConvertObjectFactory.h"
#include "engine/TableStruct.h"
#include "parsing/MsSqlDateFormatParser.h"
#include "parsing/ParsingRegistration.h"
#include "platform/Exceptions.h"
#include "support/FakeServers.h"

namespace stilbrook {

/// Stands for a database kind that brings its own reader class.
class TDB2Reader : public test::FakeReader {
public:
    TDB2Reader() : test::FakeReader(Database()) {}
    static test::FakeDatabase& Database() {
        static test::FakeDatabase database;
        return database;
    }
};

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
        {"SQL Server", "MsSql"}, {"PostgreSQL", "Postgres"}, {"MySQL", "Mysql"},
        {"SQLite", "Sqlite"},    {"DBF", "DBF"},             {"DB2", "DB2"}};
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

TEST(DBConvertObjectFactoryTest, Db2ReaderIsFoundByItsQualifiedName) {
    test::FakeDatabase database;
    ProviderConnection connection(database, "DB2");
    test::FakeDBConvertObjectFactory factory(database);
    factory.SetConnection(&connection);
    try {
        factory.CreateDataReader();
        FAIL() << "no DB2 reader is registered yet";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Can not find class type: UDB2Reader.TDB2Reader");
    }
    TRttiUtil::RegisterClass<TDB2Reader>();
    auto reader = factory.CreateDataReader();
    EXPECT_NE(dynamic_cast<TDB2Reader*>(reader.get()), nullptr);
    EXPECT_EQ(factory.GenericReaders, 0);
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
    TRttiUtil::RegisterClass<TDB2Reader>();
    try {
        factory.CreateDateFormatParser("DB2Reader");
        FAIL() << "expected an exception";
    } catch (const EStilbrook& error) {
        EXPECT_STREQ(error.what(), "Can not find class type: UDB2ReaderDateFormatParser.TDB2ReaderDateFormatParser");
    }
}

TEST(TableStructTest, DateParserFollowsTheDatabaseType) {
    test::FakeDatabase database;
    test::FakeDBConvertObjectFactory factory(database);
    TDBConvertGlobalStore::DBConvertObjectFactory().Set(&factory);
    RegisterParsingClasses();
    TTableStruct tableStruct;
    EXPECT_EQ(dynamic_cast<TMsSqlDateFormatParser*>(&tableStruct.DateParser()), nullptr)
        << "no database type: the general parser";
    tableStruct.SetDatabaseType("MsSql");
    EXPECT_NE(dynamic_cast<TMsSqlDateFormatParser*>(&tableStruct.DateParser()), nullptr);
    TDBConvertGlobalStore::DBConvertObjectFactory().Set(nullptr);
}

}  // namespace
}  // namespace stilbrook
