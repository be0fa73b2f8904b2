// The writer against a server that goes away: killed, paused, started again,
// or losing the answer to a write. Each test has its own mongo-test-server.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "AnswerDroppingRelay.h"
#include "TestServerProcess.h"
#include "base/ConfigSettings.h"
#include "mongo/MongoCommandError.h"
#include "mongo/MongoConnection.h"
#include "mongo/MongoQuery.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace stilbrook {
namespace {

constexpr const char* kUser = "loader";
constexpr const char* kPassword = "s3cret";
constexpr const char* kCollection = "rows";

/// The retry schedule for one test; the process's settings come back after.
class ScopedRetries {
public:
    // `retries` counts the attempts after the first, so 2 means giving up after 3. The fixture's
    // writer exists before a test builds this object, so the writer has to take the schedule from
    // the current settings later than its BeforeWork.
    ScopedRetries(int retries, int pauseMs) : saved_(TConfigSettings::Current()) {
        TConfigSettings settings = saved_;
        settings.WriteRetries = retries;
        settings.WriteRetryPauseMs = pauseMs;
        TConfigSettings::SetCurrent(settings);
    }
    ~ScopedRetries() { TConfigSettings::SetCurrent(saved_); }

private:
    TConfigSettings saved_;
};

/// How a write ended: "written", "lost: <message>" or "refused: <message>".
template <class Action>
std::string Outcome(Action action) {
    // Other exceptions pass through and fail the test, so an unexpected error is not mistaken for
    // one of the three outcomes.
    try {
        action();
    } catch (const EConnectionLost& error) {
        return std::string("lost: ") + error.what();
    } catch (const EMongoCommandError& error) {
        return std::string("refused: ") + error.what();
    }
    return "written";
}

// A search from the back that starts at position 0 can match nowhere but at the beginning, so a
// long text is not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class MongoWriterRetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = StartServer(0, kPassword);
        port_ = server_->Port();
        Connect(port_);
    }

    /// A server on `port` (0: a free one); the "--port" given here comes
    /// after the launcher's "--port 0" and so wins.
    static std::unique_ptr<testing::TestServerProcess> StartServer(int port, const std::string& password) {
        std::vector<std::string> args{"--auth", std::string(kUser) + ":" + password};
        // A restart passes the earlier port, so that the writer's client finds the new server
        // where it lost the old one.
        if (port != 0) args.insert(args.end(), {"--port", std::to_string(port)});
        return std::make_unique<testing::TestServerProcess>(
            testing::TestServerProcess::BuiltServer("mongo/mongo-test-server"), args);
    }

    /// A new writer on a new connection to `port`.
    void Connect(int port, const std::vector<std::string>& fields = {"name", "n"}) {
        connection_.Host = "127.0.0.1";
        connection_.Port = port;
        connection_.Database = "warehouse";
        connection_.Username = kUser;
        connection_.Password = kPassword;
        connection_.Open();
        // The assignment destroys the previous writer before the new one reaches BeforeWork, so a
        // lock the old one held on the collection is gone by then. The new writer also counts from
        // zero, which the tests that reconnect rely on.
        writer_ = std::make_unique<TMongoWriter>();
        writer_->SetConnection(&connection_);
        writer_->SetCollection(kCollection);
        writer_->SetFieldNames(fields);
        writer_->BeforeWork();
    }

    void WriteRow(const std::vector<std::string>& values) {
        writer_->BeginRecord();
        for (std::size_t i = 0; i < values.size(); ++i) writer_->SetValue(static_cast<int>(i), values[i]);
        writer_->Write();
    }

    /// A connection of its own straight to the server, so that the writer's
    /// client is left as it was.
    std::unique_ptr<TMongoConnection> Observer() {
        auto observer = std::make_unique<TMongoConnection>();
        observer->Host = "127.0.0.1";
        // This is the server's own port even when the writer is connected through a relay, so
        // reading back does not use up or suffer a dropped answer.
        observer->Port = port_;
        observer->Database = "warehouse";
        observer->Username = kUser;
        observer->Password = kPassword;
        observer->Open();
        return observer;
    }

    std::vector<TBsonDocument> Stored() {
        // Declared before the query that uses its client, so it is destroyed after it.
        auto observer = Observer();
        std::vector<TBsonDocument> documents;
        TMongoQuery query(observer->Client(), kCollection, TBsonDocument(), TBsonDocument());
        TBsonDocument document;
        while (query.Next(document)) documents.push_back(document.Clone());
        return documents;
    }

    // The temporary observer lives until the end of the statement, long enough for the command to
    // finish.
    void DropRows() { Observer()->RunCommand(std::string("{drop: '") + kCollection + "'}"); }

    /// Kills the server at once, as a crash would; its process is reaped.
    void KillServer() {
        ::kill(server_->Pid(), SIGKILL);
        server_.reset();
    }

    std::unique_ptr<testing::TestServerProcess> server_;
    // Kept apart from server_, because KillServer resets that pointer while the tests still need
    // the port for the expected messages and for a restart.
    int port_ = 0;
    TMongoConnection connection_;
    std::unique_ptr<TMongoWriter> writer_;
};

TEST_F(MongoWriterRetryTest, AKilledServerEndsTheItemAfterTheRetriesCountingOnlyAcknowledgedRows) {
    ScopedRetries retries(2, 10);
    WriteRow({"a", "1"});
    WriteRow({"b", "2"});
    WriteRow({"c", "3"});
    ASSERT_EQ(writer_->GetWrittenCount(), 3);
    KillServer();

    // The first attempt and two retries, 10 ms being the pause setting, make the "3 attempts" of
    // the message.
    std::string outcome = Outcome([&] { WriteRow({"d", "4"}); });
    std::string expected = "lost: Lost the connection to MongoDB at 127.0.0.1:" + std::to_string(port_) +
                           " after 3 attempts: ";
    EXPECT_TRUE(StartsWith(outcome, expected)) << outcome;
    EXPECT_GT(outcome.size(), expected.size()) << "the driver's reason follows";
    // The message quotes text that comes from the driver, so it is checked for the password of the
    // login.
    EXPECT_EQ(outcome.find(kPassword), std::string::npos) << outcome;
    EXPECT_TRUE(StartsWith(Outcome([&] { WriteRow({"e", "5"}); }), "lost: ")) << "and so is every later row";
    // Rows "d" and "e" were never acknowledged, so the count stays at a, b and c.
    EXPECT_EQ(writer_->GetWrittenCount(), 3);
    // The written count is the writer's own and can be read without a server, while CountDocuments
    // has to ask one and so throws.
    EXPECT_THROW(writer_->CountDocuments(), EStilbrook);
}

TEST_F(MongoWriterRetryTest, WithoutRetriesTheFirstLostAttemptEndsTheItem) {
    // With no retries the pause has nothing to separate, and the message uses the singular "1
    // attempt".
    ScopedRetries retries(0, 10);
    WriteRow({"a", "1"});
    KillServer();
    std::string outcome = Outcome([&] { WriteRow({"b", "2"}); });
    EXPECT_TRUE(StartsWith(outcome, "lost: Lost the connection to MongoDB at 127.0.0.1:" +
                                        std::to_string(port_) + " after 1 attempt: "))
        << outcome;
    EXPECT_EQ(writer_->GetWrittenCount(), 1);
}

// The default schedule, so that it is shown to outlast the driver's wait
// before it tries a server that did not answer again.
TEST_F(MongoWriterRetryTest, AServerBackOnTheSamePortWithinTheRetriesTakesTheRowOnce) {
    // Asserted rather than set, so that a schedule left behind by another test stops this one
    // instead of changing what it proves.
    ASSERT_EQ(TConfigSettings::Current().WriteRetries, TConfigSettings::kDefaultWriteRetries);
    ASSERT_EQ(TConfigSettings::Current().WriteRetryPauseMs, TConfigSettings::kDefaultWriteRetryPauseMs);
    WriteRow({"before", "1"});
    KillServer();
    // Back while the writer is between attempts, not before its first one.
    auto restarted = std::async(std::launch::async, [port = port_] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return StartServer(port, kPassword);
    });

    EXPECT_EQ(Outcome([&] { WriteRow({"across", "2"}); }), "written");
    // Waits for the launcher and takes over the process, so that the fixture owns the new server
    // before Stored connects to it.
    server_ = restarted.get();
    EXPECT_EQ(Outcome([&] { WriteRow({"after", "3"}); }), "written");

    auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u) << "the new server holds each row once";
    EXPECT_EQ(stored[0].GetString("name"), "across");
    EXPECT_EQ(stored[1].GetString("name"), "after");
    // The count covers "before", "across" and "after", but the new server started empty and holds
    // just the last two. The two numbers differ because one is what was acknowledged and the other
    // is what is there now.
    EXPECT_EQ(writer_->GetWrittenCount(), 3);
    EXPECT_EQ(writer_->CountDocuments(), 2);
}

TEST_F(MongoWriterRetryTest, AServerBackWithoutOurLoginEndsTheItemRatherThanRejectingRows) {
    ScopedRetries retries(1, 10);
    WriteRow({"a", "1"});
    KillServer();
    // The port answers again, but the writer's login no longer fits. The failed login has to count
    // as a lost connection: taken for a refused command, it would be charged to the row, and each
    // later row would fail the same way.
    server_ = StartServer(port_, "another-password");
    std::string outcome = Outcome([&] { WriteRow({"b", "2"}); });
    EXPECT_TRUE(StartsWith(outcome, "lost: Lost the connection to MongoDB at 127.0.0.1:" +
                                        std::to_string(port_) + " after 2 attempts: "))
        << outcome;
    // Without its first letter the word matches whether it is capitalised or not, and in both
    // "authentication" and "authenticate".
    EXPECT_NE(outcome.find("uthenticat"), std::string::npos) << outcome;
    EXPECT_EQ(writer_->GetWrittenCount(), 1);
}

// No retry is allowed, so the row must go through on its first attempt:
// a paused server only makes the writer wait, as it always did.
TEST_F(MongoWriterRetryTest, AServerThatPausesAndResumesKeepsTakingRows) {
    ScopedRetries retries(0, 10);
    WriteRow({"a", "1"});
    pid_t pid = server_->Pid();
    // A stopped process keeps its sockets open, so the write gets no error and simply waits for an
    // answer. That is what sets this case apart from a killed server.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // WriteRow blocks this thread until the server answers, so the signal to go on has to come
    // from another one.
    auto resumed = std::async(std::launch::async, [pid] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        return ::kill(pid, SIGCONT);
    });

    EXPECT_EQ(Outcome([&] { WriteRow({"b", "2"}); }), "written");
    // Shows that the signal was really sent, and joins the helper before the next row.
    EXPECT_EQ(resumed.get(), 0);
    EXPECT_EQ(Outcome([&] { WriteRow({"c", "3"}); }), "written");
    EXPECT_EQ(Stored().size(), 3u);
    EXPECT_EQ(writer_->GetWrittenCount(), 3);
}

// A field list and two rows for it. The answer to `second` is the one that gets lost, and in each
// case its "name" is "b", which the test looks for.
struct LostAnswerCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> first;
    std::vector<std::string> second;
};

TEST_F(MongoWriterRetryTest, AnAnswerLostAfterTheRowLandedCountsTheRowOnce) {
    const LostAnswerCase cases[] = {
        {"an _id the writer gave", {"name", "n"}, {"a", "1"}, {"b", "2"}},
        {"an _id of the row's own", {"_id", "name"}, {"1", "a"}, {"2", "b"}},
        // The server moves "_id" to the front, so what it holds is not
        // byte for byte what was sent.
        {"an _id of the row's own after its other fields", {"name", "_id"}, {"a", "1"}, {"b", "2"}},
    };
    ScopedRetries retries(3, 10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new relay for each case starts with no dropped answers. The writer goes through it,
        // while Stored and DropRows go straight to the server.
        test::AnswerDroppingRelay relay(port_);
        Connect(relay.Port(), c.fields);

        WriteRow(c.first);
        // Armed after the first row, whose answer must get through. The second row then reaches
        // the server, but the writer cannot tell whether it did, and simply inserting it again
        // would run into its own _id.
        relay.DropNextInsertAnswer();
        EXPECT_EQ(Outcome([&] { WriteRow(c.second); }), "written");

        EXPECT_EQ(relay.DroppedAnswers(), 1) << "the second row's first answer was lost";
        auto stored = Stored();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[1].GetString("name"), "b");
        // Sizes are compared instead of bytes, because moving "_id" to the front changes the order
        // of the fields but not their total length.
        EXPECT_EQ(stored[1].Bytes().size(), writer_->Document().Bytes().size()) << "stored once, as sent";
        EXPECT_EQ(writer_->GetWrittenCount(), 2);
        // The relay ends with this turn of the loop, so the connection through it is closed first.
        // The rows are dropped so that the next case can again expect exactly two.
        connection_.Close();
        ASSERT_NO_THROW(DropRows());
    }
}

// A row the writer is expected to see refused, with the field list it is written under. The batch
// test further down uses the same type with other rows.
struct RefusedCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> row;
};

TEST_F(MongoWriterRetryTest, RowsTheServerRefusesAreNotRetriedNorCounted) {
    // Retries allowed: a refusal taken for a lost connection would end as "lost".
    ScopedRetries retries(3, 10);
    const RefusedCase cases[] = {
        {"a duplicate _id", {"_id", "name"}, {"1", "again"}},
        {"a document over 16 MB", {"_id", "name"}, {"2", std::string(17 * 1024 * 1024, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case set its own field list, so it is set again before the row that
        // succeeds.
        writer_->SetFieldNames({"_id", "name"});
        // Puts _id 1 in the collection, which is what makes the first case's row a duplicate. The
        // second case's row has a new _id and fails on its size, 17 MB of text against the limit
        // of 16.
        WriteRow({"1", "first"});
        // The writer lives through both cases and its count runs on, so it is compared with the
        // value just before the refused row and not with a fixed number.
        std::int64_t written = writer_->GetWrittenCount();
        std::size_t stored = Stored().size();

        writer_->SetFieldNames(c.fields);
        std::string outcome = Outcome([&] { WriteRow(c.row); });
        EXPECT_TRUE(StartsWith(outcome, "refused: Command \"insert\" failed: ")) << outcome.substr(0, 300);
        EXPECT_EQ(writer_->GetWrittenCount(), written);
        EXPECT_EQ(Stored().size(), stored);

        ASSERT_NO_THROW(DropRows());
    }
}

TEST_F(MongoWriterRetryTest, ADuplicateIdIsRefusedWithTheServersCode) {
    writer_->SetFieldNames({"_id", "name"});
    WriteRow({"1", "first"});
    try {
        WriteRow({"1", "again"});
        FAIL() << "expected a refusal";
    } catch (const EMongoCommandError& error) {
        // The code MongoDB gives for a duplicate key, which must survive in the exception and not
        // just in its text.
        EXPECT_EQ(error.Code(), 11000);
    }
}

/// The writer sending batches of `size` documents (1: each row alone) for
/// one test; the process's settings come back after.
class ScopedBatchSize {
public:
    // The writer is called only after the new size has become current. It is not kept: the
    // destructor restores the settings but does not call the writer again, so a test that changes
    // the size makes another of these objects.
    ScopedBatchSize(TMongoWriter& writer, int size) : saved_(TConfigSettings::Current()) {
        TConfigSettings settings = saved_;
        settings.MongoBatchSize = size;
        TConfigSettings::SetCurrent(settings);
        writer.SetColumnKinds({});
    }
    ~ScopedBatchSize() { TConfigSettings::SetCurrent(saved_); }

private:
    TConfigSettings saved_;
};

TEST_F(MongoWriterRetryTest, ABatchStopsAtARefusedRowNamesItAndKeepsTheRestForTheNextSend) {
    writer_->SetFieldNames({"_id", "name"});
    std::string alone;
    {
        ScopedBatchSize one(*writer_, 1);
        WriteRow({"1", "first"});
        // Kept as the model for the batch below, where the same kind of refusal must carry the
        // same message.
        alone = Outcome([&] { WriteRow({"1", "again"}); });
        ASSERT_TRUE(StartsWith(alone, "refused: ")) << alone;
        // Frees _id 1, so that the batch's first row is accepted and its third is the duplicate.
        DropRows();
    }
    ScopedBatchSize four(*writer_, 4);
    ASSERT_TRUE(writer_->IsBatch());
    // The rows below have the numbers first to first + 3, whatever the rows sent alone did to this
    // count.
    std::int64_t first = writer_->GetBatchQueuedCount();
    for (const auto& row : std::vector<std::vector<std::string>>{{"1", "a"}, {"2", "b"}, {"1", "c"}}) WriteRow(row);
    EXPECT_TRUE(Stored().empty()) << "nothing is sent before the batch is full";
    // The fourth row fills the batch and sends it off, but WriteRow does not wait for the answer.
    // The refusal of the third row is therefore reported later through TakeRefusedRows and not
    // thrown here.
    EXPECT_EQ(Outcome([&] { WriteRow({"3", "d"}); }), "written") << "a refusal does not raise";
    EXPECT_EQ(writer_->GetBatchFirstPending(), first) << "the full batch is in flight, its rows pending";
    EXPECT_TRUE(writer_->TakeRefusedRows().empty()) << "nothing is known before its answer is settled";

    // Settles the batch in flight: rows first and first + 1 are stored, first + 2 repeats _id 1
    // and is refused, and first + 3 is held back although it came in the same batch.
    writer_->FlushBatch();
    auto refused = writer_->TakeRefusedRows();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Number, first + 2);
    // Outcome put "refused: " in front of the message in `alone`, so the same is added here before
    // comparing.
    EXPECT_EQ("refused: " + refused[0].Message, alone) << "as a row sent alone is refused";
    EXPECT_EQ(writer_->GetWrittenCount(), 1 + 2) << "the row written alone, then the two before the refused one";
    EXPECT_EQ(writer_->GetBatchFirstPending(), first + 3) << "the row after it waits";
    EXPECT_EQ(Stored().size(), 2u);

    // A second flush is needed to send row first + 3. Afterwards the first pending number equals
    // the queued count, which means that nothing is waiting.
    writer_->FlushBatch();
    EXPECT_TRUE(writer_->TakeRefusedRows().empty());
    EXPECT_EQ(writer_->GetBatchFirstPending(), writer_->GetBatchQueuedCount());
    auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].GetString("name"), "d");
}

TEST_F(MongoWriterRetryTest, RowsLeftByARefusalInFlightGoBeforeTheRowsWrittenMeanwhile) {
    writer_->SetFieldNames({"_id", "name"});
    ScopedBatchSize three(*writer_, 3);
    std::int64_t first = writer_->GetBatchQueuedCount();
    // The first batch is in flight while the second fills; its answer comes
    // when the second is full, and nothing more goes until the row loop has
    // heard of the refusal.
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "a"}, {"1", "dup"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"5", "e"}}) {
        WriteRow(row);
    }
    // With batches of three, a, dup and b go out together. When e fills the second batch the first
    // is settled: a is stored, dup is refused as number first + 1, and b is left over.
    auto refused = writer_->TakeRefusedRows();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].Number, first + 1);
    EXPECT_EQ(writer_->GetBatchFirstPending(), first + 2) << "the row after the refused one waits";
    // Just a is stored: b waits behind the refusal, and c, d and e wait behind b. Sending them at
    // once would have put them in front of b.
    EXPECT_EQ(Stored().size(), 1u);

    // The queue now holds b, c, d, e and f, more than one batch of three, and the flush has to
    // empty it.
    WriteRow({"6", "f"});
    writer_->FlushBatch();
    EXPECT_TRUE(writer_->TakeRefusedRows().empty());
    EXPECT_EQ(writer_->GetBatchFirstPending(), writer_->GetBatchQueuedCount());
    EXPECT_EQ(writer_->GetWrittenCount(), 6);
    std::string names;
    for (const auto& document : Stored()) names += document.GetString("name");
    EXPECT_EQ(names, "abcdef") << "stored in the order written";
}

TEST_F(MongoWriterRetryTest, DocumentsNoServerTakesAreRefusedBeforeTheBatchTakesThem) {
    const RefusedCase cases[] = {
        {"a document over 16 MB", {"_id", "name"}, {"2", std::string(17 * 1024 * 1024, 'x')}},
        {"an empty key in a document read from the text", {"_id", "name"}, {"4", "{\"\": 1}"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writer_->SetFieldNames(c.fields);
        std::string alone;
        {
            ScopedBatchSize one(*writer_, 1);
            // The message of a row sent by itself is the standard for the batched writer below.
            alone = Outcome([&] { WriteRow(c.row); });
        }
        // A batch of ten is not full after one row, so a refusal that came with the server's
        // answer would not show yet. It has to be thrown by the write itself, with the same text
        // as for the row sent alone.
        ScopedBatchSize batches(*writer_, 10);
        std::int64_t queued = writer_->GetBatchQueuedCount();
        EXPECT_EQ(Outcome([&] { WriteRow(c.row); }), alone);
        EXPECT_TRUE(StartsWith(alone, "refused: Command \"insert\" failed: ")) << alone.substr(0, 200);
        EXPECT_EQ(writer_->GetBatchQueuedCount(), queued) << "the batch did not take it";
    }
}

TEST_F(MongoWriterRetryTest, ABatchWhoseAnswerIsLostIsStoredOnceAndCounted) {
    ScopedRetries retries(3, 10);
    // Three rows sent by FlushBatch, or sent in the background as the batch
    // fills and settled by FlushBatch.
    for (int batchSize : {5, 3}) {
        SCOPED_TRACE("batch size " + std::to_string(batchSize));
        test::AnswerDroppingRelay relay(port_);
        Connect(relay.Port());
        // Made after Connect, because that call replaces the writer the batch size is meant for.
        ScopedBatchSize batches(*writer_, batchSize);
        // Armed before the first row, because with a size of 3 the batch already leaves during the
        // last WriteRow. The rows bring no _id, so the writer must send the ones it gave them
        // again for the server to hold each row once.
        relay.DropNextInsertAnswer();
        for (int i = 0; i < 3; ++i) WriteRow({"before", std::to_string(i)});
        writer_->FlushBatch();
        EXPECT_EQ(relay.DroppedAnswers(), 1);
        EXPECT_EQ(Stored().size(), 3u) << "each document once";
        EXPECT_EQ(writer_->GetWrittenCount(), 3);
        EXPECT_EQ(writer_->GetBatchFirstPending(), writer_->GetBatchQueuedCount());
        // Destroyed here, while the relay it talks through still exists; the relay is local to
        // this turn of the loop.
        writer_.reset();
        ASSERT_NO_THROW(DropRows());
    }
}

TEST_F(MongoWriterRetryTest, AKilledServerEndsABatchCountingOnlyWhatItStored) {
    ScopedRetries retries(1, 10);
    ScopedBatchSize batches(*writer_, 2);
    WriteRow({"a", "1"});
    WriteRow({"b", "2"});
    writer_->FlushBatch();
    ASSERT_EQ(writer_->GetWrittenCount(), 2);
    // One row does not fill a batch of two, so it stays in the writer and the flush after the kill
    // is the first to send it.
    WriteRow({"c", "3"});
    KillServer();
    std::string outcome = Outcome([&] { writer_->FlushBatch(); });
    EXPECT_TRUE(StartsWith(outcome, "lost: Lost the connection to MongoDB at 127.0.0.1:" +
                                        std::to_string(port_) + " after 2 attempts: "))
        << outcome;
    // Row "c" was queued but never acknowledged, so the count stays at a and b.
    EXPECT_EQ(writer_->GetWrittenCount(), 2);
}

// The whole text of a settings file and the two values it must yield.
struct SettingsCase {
    const char* text;
    int retries;
    int pauseMs;
};

TEST(ConvertRetrySettingsTest, AreReadFromTheConvertSectionWithinBounds) {
    // A negative number is raised to 0 and one that is too large is cut to the maximum. Text that
    // is no number gives the default, and so does the right key in another section.
    const SettingsCase cases[] = {
        {"", TConfigSettings::kDefaultWriteRetries, TConfigSettings::kDefaultWriteRetryPauseMs},
        {"[Convert]\nWriteRetries=2\nWriteRetryPauseMs=50\n", 2, 50},
        {"[Convert]\nWriteRetries=0\n", 0, 500},
        {"[Convert]\nWriteRetries=-3\nWriteRetryPauseMs=999999999\n", 0, TConfigSettings::kMaxWriteRetryPauseMs},
        {"[Convert]\nWriteRetries=many\n", 5, 500},
        {"[DBRead]\nWriteRetries=9\n", 5, 500},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::string path = dir.File("config.ini");
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before it is read.
        std::ofstream(path, std::ios::trunc) << c.text;
        TConfigSettings settings = TConfigSettings::ReadFrom(path);
        EXPECT_EQ(settings.WriteRetries, c.retries) << c.text;
        EXPECT_EQ(settings.WriteRetryPauseMs, c.pauseMs) << c.text;
    }
    // The table writes some defaults as 5 and 500 and others by their constants; these lines tie
    // the two together.
    EXPECT_EQ(TConfigSettings::kDefaultWriteRetries, 5);
    EXPECT_EQ(TConfigSettings::kDefaultWriteRetryPauseMs, 500);
}

TEST(ConvertBatchSettingsTest, TheBatchSizeComesFromTheFileOrTheEnvironment) {
    struct Case {
        const char* text;
        const char* environment;  ///< nullptr: unset
        int size;
    };
    // The size is kept between 1 and the maximum, so 0 becomes 1. A number in the environment wins
    // over the file, 1 over 250, but "lots" is no number and leaves the file's 250 in force.
    const Case cases[] = {
        {"", nullptr, 1000},
        {"[Convert]\nMongoBatchSize=250\n", nullptr, 250},
        {"[Convert]\nMongoBatchSize=0\n", nullptr, 1},
        {"[Convert]\nMongoBatchSize=99999999\n", nullptr, TConfigSettings::kMaxMongoBatchSize},
        {"[Convert]\nMongoBatchSize=250\n", "1", 1},
        {"", "64", 64},
        {"[Convert]\nMongoBatchSize=250\n", "lots", 250},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        std::string path = dir.File("config.ini");
        std::ofstream(path, std::ios::trunc) << c.text;
        // Also made for the cases without a value, where it unsets the variable, so that one set
        // outside the test cannot decide the result. It has to live until ReadFrom has run.
        test::ScopedEnv environment("STILBROOK_MONGO_BATCH_SIZE",
                                    c.environment ? std::optional<std::string>(c.environment) : std::nullopt);
        // A null pointer must not be streamed as text, so an unset variable is shown as nothing.
        EXPECT_EQ(TConfigSettings::ReadFrom(path).MongoBatchSize, c.size)
            << c.text << (c.environment ? c.environment : "");
    }
}

TEST_F(MongoWriterRetryTest, AMergeWhoseAnswerIsLostIsSentAgainAndLeavesOneDocumentPerKey) {
    ScopedRetries retries(3, 10);
    for (int batch : {1, 4}) {
        SCOPED_TRACE("batch size " + std::to_string(batch));
        test::AnswerDroppingRelay relay(port_);
        Connect(relay.Port(), {"k", "name"});
        ScopedBatchSize size(*writer_, batch);
        writer_->SetLoadType("Merge");
        writer_->SetMergeKey({"k"}, true);
        writer_->BeforeWork();
        WriteRow({"1", "a"});
        relay.DropNextAnswerTo("update");
        for (const auto& row : std::vector<std::vector<std::string>>{{"2", "b"}, {"3", "c"}, {"1", "a2"}, {"4", "d"}}) {
            EXPECT_EQ(Outcome([&] { WriteRow(row); }), "written");
        }
        writer_->FlushBatch();
        EXPECT_EQ(relay.DroppedAnswers(), 1);
        EXPECT_TRUE(writer_->TakeRefusedRows().empty());
        EXPECT_EQ(writer_->GetWrittenCount(), 5) << "every row counted once";
        TDataWriter::TUpsertCounts counts = writer_->GetUpsertCounts();
        EXPECT_EQ(counts.Inserted + counts.Updated + counts.Unchanged, 5);
        std::map<std::string, std::string> names;
        for (const auto& document : Stored()) {
            EXPECT_TRUE(names.emplace(document.GetString("k"), document.GetString("name")).second)
                << "one document per key";
        }
        EXPECT_EQ(names, (std::map<std::string, std::string>{{"1", "a2"}, {"2", "b"}, {"3", "c"}, {"4", "d"}}));
        connection_.Close();
        ASSERT_NO_THROW(DropRows());
    }
}

}  // namespace
}  // namespace stilbrook
