#include <algorithm>
#include <filesystem>

#include "EngineFixture.h"
#include "mongo/TargetLock.h"

namespace stilbrook {
namespace {

using test::EngineFixture;

constexpr const char* kBusy =
    "Collection \"warehouse.people\" on fake:27017 is being loaded by another run (process 4242)";

/// A writer whose collection another run is loading: it cannot start.
class BusyWriter : public test::FakeMongoWriter {
public:
    using FakeMongoWriter::FakeMongoWriter;
    void BeforeWork() override { throw ETargetBusy(kBusy); }
};

class BusyWriterFactory : public test::FakeMongoConvertObjectFactory {
public:
    explicit BusyWriterFactory(test::FakeTarget& target) : FakeMongoConvertObjectFactory(target), target_(target) {}
    std::unique_ptr<TMongoWriter> CreateDataWriter() override { return std::make_unique<BusyWriter>(target_); }

private:
    test::FakeTarget& target_;
};

/// Items whose writer cannot start because another run loads the collection.
class BusyCollectionTest : public EngineFixture {
protected:
    BusyCollectionTest() {
        factory_->SetServices(TSessionServices(&dbFactory_, &dbConvertFactory_, &mongoFactory_, &busyFactory_));
    }

    std::size_t Logged(const std::string& line) const {
        auto lines = LogLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    BusyWriterFactory busyFactory_{target_};
};

TEST_F(BusyCollectionTest, TheItemFailsAndLeavesTheOtherRunsRejectedRowsFileAlone) {
    NumberedTable("items", 3);
    std::string badFile = File("items_bad.csv");
    WriteFile(badFile, "\"rows the other run rejected\"\r\n");
    target_.Documents["people"] = {{"the other run's"}};
    auto session = TableSession("items", "people");
    dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions()).LoadType = "Replace";

    EXPECT_TRUE(Run(*session));
    EXPECT_EQ(executor_.ItemsFailed(), 1);
    EXPECT_EQ(Logged(kBusy), 1u) << ReadAll(File("run.log"));
    EXPECT_EQ(ReadAll(badFile), "\"rows the other run rejected\"\r\n");
    EXPECT_FALSE(std::filesystem::exists(badFile + ".bak"));
    EXPECT_EQ(target_.Documents["people"], (std::vector<std::vector<std::string>>{{"the other run's"}}));
}

TEST_F(BusyCollectionTest, EveryTableOfManyIntoOneFailsWithoutTouchingTheCollection) {
    NumberedTable("first", 2);
    NumberedTable("second", 3);
    auto session = ManyTablesSession("TableSetToMongoCollection", {"first", "second"});
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions());
    dest.Collection = "people";
    dest.LoadType = "Replace";
    dest.FieldNames = {"key", "name", "note"};
    target_.Documents["people"] = {{"the other run's"}};

    EXPECT_TRUE(Run(*session));
    EXPECT_EQ(executor_.ItemsFailed(), 2);
    EXPECT_TRUE(executor_.SucceededItems().empty());
    EXPECT_EQ(Logged(kBusy), 2u) << ReadAll(File("run.log"));
    EXPECT_EQ(target_.Documents["people"], (std::vector<std::vector<std::string>>{{"the other run's"}}));
}

}  // namespace
}  // namespace stilbrook
