/*
 * Checks that BeforeWork takes a lock on the writer's target collection and that a second writer
 * is refused while it is held. The tests drive several writers over the fixture's one connection
 * and watch HoldsLock and the documents in the staging and target collections. A Replace load
 * gathers its rows in the staging collection, and SettleTarget, called after AfterWork, puts them
 * in place and gives up the lock.
 */
#include <memory>
#include <unistd.h>

#include "MongoServerFixture.h"
#include "mongo/MongoWriter.h"
#include "mongo/StagingCollection.h"
#include "mongo/TargetLock.h"
#include "support/TestText.h"

namespace stilbrook {
namespace {

/// Writers of one process stand in for two runs: each holds its lock apart.
class MongoWriterLockTest : public test::MongoServerFixture {
protected:
    // Stops short of BeforeWork, so that each test chooses the moment the lock is asked for.
    std::unique_ptr<TMongoWriter> Writer(const std::string& collection, const std::string& loadType) {
        auto writer = std::make_unique<TMongoWriter>();
        writer->SetConnection(&connection_);
        writer->SetCollection(collection);
        writer->SetLoadType(loadType);
        writer->SetFieldNames({"n"});
        return writer;
    }
    static void WriteRows(TMongoWriter& writer, int rows) {
        for (int i = 1; i <= rows; ++i) {
            writer.BeginRecord();
            writer.SetValue(0, std::to_string(i));
            writer.Write();
        }
    }
    static std::string Staging(const std::string& collection) {
        return TStagingCollection::NameFor("warehouse", collection);
    }
    std::string Busy(const std::string& collection) const {
        // The holder is another writer of this same process, so the message names our own process
        // id.
        return "Collection \"warehouse." + collection + "\" on 127.0.0.1:" + std::to_string(server_->Port()) +
               " is being loaded by another run (process " + std::to_string(::getpid()) + ")";
    }
};

TEST_F(MongoWriterLockTest, ASecondReplaceIntoALoadingCollectionFailsBeforeItDrops) {
    auto first = Writer("orders", "Replace");
    first->BeforeWork();
    WriteRows(*first, 3);

    auto second = Writer("orders", "Replace");
    EXPECT_EQ(test::MessageOf([&] { second->BeforeWork(); }), Busy("orders"));
    EXPECT_FALSE(second->HoldsLock());
    // A Replace load that gets its lock starts with an empty staging collection, as the end of
    // this test shows. Three documents still there mean the refusal came before that step.
    EXPECT_EQ(Documents(Staging("orders")).size(), 3u) << "the first writer's documents stay";
    EXPECT_EQ(test::MessageOf([&] { Writer("orders", "Append")->BeforeWork(); }), Busy("orders"))
        << "appending into it is refused too";

    // The refused attempts did not disturb the first load: 3 rows before them and 2 after make the
    // 5 in the target.
    WriteRows(*first, 2);
    first->AfterWork();
    EXPECT_TRUE(first->HoldsLock()) << "until its load is in place";
    first->SettleTarget();
    EXPECT_FALSE(first->HoldsLock());
    EXPECT_EQ(Documents("orders").size(), 5u);
    second->BeforeWork();
    EXPECT_TRUE(Documents(Staging("orders")).empty()) << "once the first is done the second loads afresh";
    EXPECT_EQ(Documents("orders").size(), 5u) << "beside what the first put in place";
}

TEST_F(MongoWriterLockTest, WritersIntoOtherCollectionsGoOnTogether) {
    auto orders = Writer("orders", "Replace");
    // The name differs in case alone, so both the lock and the staging name must tell case apart.
    auto others = Writer("Orders", "Replace");
    orders->BeforeWork();
    others->BeforeWork();
    WriteRows(*orders, 2);
    WriteRows(*others, 1);
    EXPECT_EQ(Documents(Staging("orders")).size(), 2u);
    EXPECT_EQ(Documents(Staging("Orders")).size(), 1u);
}

TEST_F(MongoWriterLockTest, TheLockGoesWhenTheWriterMovesToAnotherCollectionOrIsDestroyed) {
    auto first = Writer("a", "Append");
    first->BeforeWork();
    first->SetCollection("b");
    EXPECT_FALSE(first->HoldsLock());
    // The temporary writer dies at the end of the statement, and its lock on "a" with it.
    EXPECT_NO_THROW(Writer("a", "Append")->BeforeWork());

    first->BeforeWork();
    EXPECT_THROW(Writer("b", "Append")->BeforeWork(), ETargetBusy);
    first.reset();
    EXPECT_NO_THROW(Writer("b", "Append")->BeforeWork());
}

TEST_F(MongoWriterLockTest, AWriterStartedAgainOnItsCollectionKeepsItsLock) {
    // An item that failed on the way ran no AfterWork; the next item into the
    // same collection starts the same writer again.
    auto writer = Writer("orders", "Append");
    writer->BeforeWork();
    // Setting the name it already has must not release the lock, unlike the move to "b" in the
    // test above.
    writer->SetCollection("orders");
    EXPECT_NO_THROW(writer->BeforeWork());
    EXPECT_TRUE(writer->HoldsLock());
    EXPECT_THROW(Writer("orders", "Append")->BeforeWork(), ETargetBusy);
}

}  // namespace
}  // namespace stilbrook
