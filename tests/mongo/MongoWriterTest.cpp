/*
 * Writes rows of text through a writer to a live server and reads them back to see how values
 * become typed fields, and how field names, load types, ids and counts behave. WriteColumn runs
 * the full course of an item: collection and field names, BeforeWork, then BeginRecord, SetValue
 * and Write for each row, and finally AfterWork and SettleTarget. Tests that need several fields
 * or a failing row make these calls themselves. The checks read over the connection the writer
 * uses.
 */
#include <array>

#include "MongoServerFixture.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

class MongoWriterTest : public test::MongoServerFixture {
protected:
    void SetUp() override {
        MongoServerFixture::SetUp();
        writer_.SetConnection(&connection_);
        // Set here because the tests count on "1.5" being a number, which it is not when the
        // separator is a comma.
        writer_.SetDecimalSeparator('.');
    }
    /// Writes one row per value into a field named after `collection`. The
    /// writer keeps what it learnt of a field name, so each case has its own.
    void WriteColumn(const std::string& collection, const std::vector<std::string>& values) {
        writer_.SetCollection(collection);
        writer_.SetFieldNames({collection});
        writer_.BeforeWork();
        for (const auto& value : values) {
            writer_.BeginRecord();
            writer_.SetValue(0, value);
            writer_.Write();
        }
        writer_.AfterWork();
        // As the run does after each item: a "Replace" load goes in place.
        writer_.SettleTarget();
    }
    // Works on collections filled by WriteColumn, where the field bears the collection's name.
    std::vector<TBsonType> TypesOf(const std::string& collection) {
        std::vector<TBsonType> types;
        for (const auto& document : Documents(collection)) types.push_back(document.TypeOf(collection));
        return types;
    }
    // Destroyed before the base class's connection_, which it was given.
    TMongoWriter writer_;
};

TEST_F(MongoWriterTest, FieldKindComesFromTheFirstValueAndMisfitsStayText) {
    // "12" makes the field an integer one. "x" does not fit and is stored as text, but it does not
    // change the field's kind, as "13" is an integer again.
    WriteColumn("ints", {"12", "x", "13"});
    auto ints = Documents("ints");
    EXPECT_EQ(TypesOf("ints"), (std::vector<TBsonType>{TBsonType::Int64, TBsonType::Utf8, TBsonType::Int64}));
    EXPECT_EQ(ints[0].GetInt64("ints"), 12);
    EXPECT_EQ(ints[1].GetString("ints"), "x");

    // On its own "2" would be an integer; here "1.5" has already made the field a Double, so it
    // becomes 2.0.
    WriteColumn("floats", {"1.5", "2"});
    EXPECT_EQ(TypesOf("floats"), (std::vector<TBsonType>{TBsonType::Double, TBsonType::Double}));
    EXPECT_EQ(Documents("floats")[1].GetDouble("floats"), 2.0);

    // Case does not matter for true and false, but other words and digits remain text in a boolean
    // field.
    WriteColumn("bools", {"true", "FALSE", "yes", "0"});
    auto bools = Documents("bools");
    EXPECT_EQ(TypesOf("bools"), (std::vector<TBsonType>{TBsonType::Bool, TBsonType::Bool,
                                                         TBsonType::Utf8, TBsonType::Utf8}));
    EXPECT_FALSE(bools[1].GetBool("bools"));
    EXPECT_EQ(bools[2].GetString("bools"), "yes");
    EXPECT_EQ(bools[3].GetString("bools"), "0") << "a number is not a boolean";

    // The first value is empty and leaves the kind open, so "7" can still make the field an
    // integer one.
    WriteColumn("empties", {"", "7", ""});
    EXPECT_EQ(TypesOf("empties"), (std::vector<TBsonType>{TBsonType::Utf8, TBsonType::Int64, TBsonType::Utf8}))
        << "an empty value is no NULL and decides nothing";
}

TEST_F(MongoWriterTest, CommaAsDecimalSeparatorMakesPointNumbersText) {
    // A writer of its own, so that the comma does not reach the fixture's writer.
    TMongoWriter writer;
    writer.SetConnection(&connection_);
    writer.SetDecimalSeparator(',');
    writer.SetCollection("regional");
    writer.SetFieldNames({"a", "b"});
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "1.5");
    writer.SetValue(1, "1,5");
    writer.Write();
    // Neither AfterWork nor SettleTarget has run: without a load type set, a row is in its
    // collection as soon as Write returns.
    auto document = Documents("regional").at(0).Clone();
    EXPECT_EQ(document.TypeOf("a"), TBsonType::Utf8);
    EXPECT_EQ(document.TypeOf("b"), TBsonType::Double);
    EXPECT_EQ(document.GetDouble("b"), 1.5);
}

TEST_F(MongoWriterTest, DatesKeepTheirClockTimeUnlessTheyNameAnOffset) {
    WriteColumn("dates", {"2021-03-04T05:06:07", "abc", "2021-03-04T05:06:07.123", "2022-01-02T03:04:05"});
    auto dates = Documents("dates");
    EXPECT_EQ(TypesOf("dates"), (std::vector<TBsonType>{TBsonType::DateTime, TBsonType::Utf8,
                                                         TBsonType::Utf8, TBsonType::DateTime}))
        << "the field's first value fixed its layout; other layouts are kept as text";
    // The clock time is stored as if it were UTC. Midnight of 2021-03-04 is 1614816000 seconds,
    // and 05:06:07 adds 18367, which gives 1614834367 seconds, held in milliseconds.
    EXPECT_EQ(dates[0].GetDateTime("dates"), 1614834367000LL);
    EXPECT_EQ(dates[1].GetString("dates"), "abc");

    WriteColumn("zoned", {"2021-03-04T05:06:07+01:00", "2021-03-04T07:06:07+03:00"});
    auto zoned = Documents("zoned");
    // An offset is subtracted: 05:06:07 at +01:00 is 04:06:07 UTC, one hour or 3600000 ms earlier.
    // 07:06:07 at +03:00 comes to the same time.
    EXPECT_EQ(zoned[0].GetDateTime("zoned"), 1614834367000LL - 3600000);
    EXPECT_EQ(zoned[1].GetDateTime("zoned"), zoned[0].GetDateTime("zoned")) << "the same instant";

    WriteColumn("spaced", {"2021-03-04 05:06:07"});
    EXPECT_EQ(TypesOf("spaced"), (std::vector<TBsonType>{TBsonType::Utf8}))
        << "a layout without T is not a date for the writer";
}

TEST_F(MongoWriterTest, ExplicitForms) {
    // Each of these values states its own type, so the first one does not fix the kind for the
    // rest, and one field holds six types besides text.
    WriteColumn("explicit", {"{\"a\": 1, \"b\": [1, 2]}", "[1, \"two\", {\"x\": 3}]", "NumberInt(5)",
                             "NumberLong(5)", "ISODate(\"2021-03-04T05:06:07Z\")",
                             "NumberDecimal(1.5)", "ObjectId(\"507f1f77bcf86cd799439011\")"});
    EXPECT_EQ(TypesOf("explicit"),
              (std::vector<TBsonType>{TBsonType::Document, TBsonType::Array, TBsonType::Int32,
                                      TBsonType::Int64, TBsonType::DateTime, TBsonType::Utf8,
                                      TBsonType::ObjectId}));
    auto documents = Documents("explicit");
    EXPECT_EQ(documents[0].GetDocument("explicit").GetInt64("a"), 1);
    EXPECT_EQ(documents[1].GetArray("explicit").Count(), 3u);
    // GetInt64 also reads the field stored as Int32.
    EXPECT_EQ(documents[2].GetInt64("explicit"), 5);
    EXPECT_EQ(documents[4].GetDateTime("explicit"), 1614834367000LL);
    // NumberDecimal is not one of the forms the writer converts, so the whole text is kept, name
    // and brackets included.
    EXPECT_EQ(documents[5].GetString("explicit"), "NumberDecimal(1.5)");
}

TEST_F(MongoWriterTest, BracedGuidBecomesAUuidInTheOrderWritten) {
    WriteColumn("guids", {"{00112233-4455-6677-8899-AABBCCDDEEFF}"});
    auto document = Documents("guids").at(0).Clone();
    ASSERT_EQ(document.TypeOf("guids"), TBsonType::Binary);
    // The bytes keep the order of the text. Had the first three groups been stored with their
    // bytes reversed, the text would begin with 33221100-5544-7766.
    EXPECT_NE(document.ToJson().find("00112233-4455-6677-8899-aabbccddeeff"), std::string::npos)
        << document.ToJson();
}

TEST_F(MongoWriterTest, ValuesThatCannotBeReadFailTheirRow) {
    writer_.SetCollection("bad");
    writer_.SetFieldNames({"f"});
    writer_.BeforeWork();
    // 3000000000 is above the largest Int32, 2147483647. The text with "g" starts and ends like an
    // array but would bring in a second field. The last two carry offsets far out of range.
    for (const std::string value : {"{name}", "NumberInt(x)", "NumberInt(3000000000)", "NumberLong()",
                                    "ISODate(\"nonsense\")", "[1], \"g\": [2]",
                                    "ISODate(\"2020-01-01T00:00:00+992147483647\")",
                                    "ISODate(\"2020-01-01T00:00:00+99:999999\")"}) {
        writer_.BeginRecord();
        // The error comes from SetValue, before anything is sent, and BeginRecord then starts the
        // next row afresh.
        EXPECT_THROW(writer_.SetValue(0, value), EStilbrook) << value;
    }
    writer_.BeginRecord();
    EXPECT_THROW(writer_.SetValue(1, "x"), EStilbrook) << "an index beyond the fields";
}

TEST_F(MongoWriterTest, AMapThatWouldLoseAColumnOrCannotBeStoredIsRefusedBeforeAnyRow) {
    struct Case {
        std::vector<std::string> fields;
        std::string problem;
    };
    // The messages number the fields from 1 and name both sides of a clash. "sales" cannot be a
    // plain value and also the document that holds "rep".
    const Case cases[] = {
        {{"id", "name", "name", "note"}, "field #3 (\"name\") is stored as the same field as field #2 (\"name\")"},
        {{"a/b", "a_b"}, "field #2 (\"a_b\") is stored as the same field as field #1 (\"a/b\") (\"/\" is stored as \"_\")"},
        {{"id", ""}, "field #2 (\"\") has no name"},
        {{"a..b"}, "field #1 (\"a..b\") has an empty part between its dots"},
        {{"sales", "sales.rep"}, "field #2 (\"sales.rep\") and field #1 (\"sales\") cannot both be stored"},
    };
    writer_.SetCollection("refused");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        try {
            writer_.SetFieldNames(c.fields);
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "the map was taken";
        } catch (const EStilbrook& error) {
            EXPECT_NE(std::string(error.what()).find(c.problem), std::string::npos) << error.what();
        }
    }
}

TEST_F(MongoWriterTest, SlashesAreStoredAsUnderscoresAndDotsMakeEmbeddedDocuments) {
    writer_.SetCollection("paths");
    writer_.SetFieldNames({"profile/birth", "sales.rep", "id", "sales.region.code", "sales.amount"});
    // FieldNames gives the names as they are stored, so the slash is already an underscore, while
    // the dots stay until the document is built.
    EXPECT_EQ(writer_.FieldNames(),
              (std::vector<std::string>{"profile_birth", "sales.rep", "id", "sales.region.code", "sales.amount"}));
    writer_.BeforeWork();
    // Two rows, because the second must get embedded documents with its own values and nothing
    // left over from the first.
    for (const char* rep : {"Ann", "Bob"}) {
        writer_.BeginRecord();
        writer_.SetValue(0, "1990-01-02T00:00:00");
        writer_.SetValue(1, rep);
        writer_.SetValue(2, "7");
        writer_.SetValue(3, "NW");
        writer_.SetValue(4, "12");
        writer_.Write();
    }
    auto documents = Documents("paths");
    ASSERT_EQ(documents.size(), 2u);
    // Cut off before "profile_birth", since the _id in front differs on each run. Plain fields
    // come before embedded documents at each level: "id" stands before "sales" although
    // "sales.rep" was mapped earlier, and "amount" stands before "region".
    EXPECT_EQ(documents[1].ToJson(false).substr(documents[1].ToJson(false).find("\"profile_birth\"")),
              R"("profile_birth": ISODate("1990-01-02T00:00:00.000Z"), "id": NumberLong(7), )"
              R"("sales": {"rep": "Bob", "amount": NumberLong(12), "region": {"code": "NW"}}})");
}

TEST_F(MongoWriterTest, ReplaceReplacesTheCollectionAndAppendKeepsIt) {
    Insert("target", "{old: 1}");
    writer_.SetLoadType("Append");
    WriteColumn("target", {"1"});
    EXPECT_EQ(Documents("target").size(), 2u);

    // Makes the writer forget which collections it has replaced in this run, so the next Replace
    // load replaces its target again.
    writer_.BeginRun();
    // Written in small letters to show that the case of the load type does not matter.
    writer_.SetLoadType("replace");
    WriteColumn("target", {"2"});
    EXPECT_EQ(Documents("target").size(), 1u);
    WriteColumn("target", {"3"});
    EXPECT_EQ(Documents("target").size(), 2u) << "a run replaces a collection once; a later item appends";
    // Counts the rows "2" and "3" written since the replacement; the "1" appended earlier went
    // with the old content.
    EXPECT_EQ(writer_.GetWrittenSinceEmptied(), 2) << "both items' rows are what the collection holds";

    writer_.BeginRun();
    WriteColumn("target", {"4"});
    EXPECT_EQ(Documents("target").size(), 1u) << "the next run replaces it again";

    writer_.SetLoadType("Replace");
    EXPECT_NO_THROW(WriteColumn("brand-new", {"3"})) << "a missing collection is simply made";
    EXPECT_EQ(Documents("brand-new").size(), 1u);
}

TEST_F(MongoWriterTest, ADuplicateKeyFailsOnlyItsRow) {
    writer_.SetCollection("keys");
    writer_.SetFieldNames({"_id"});
    writer_.BeforeWork();
    writer_.BeginRecord();
    writer_.SetValue(0, "1");
    writer_.Write();
    writer_.BeginRecord();
    writer_.SetValue(0, "1");
    EXPECT_THROW(writer_.Write(), EStilbrook);
    // The refused row leaves nothing behind in the writer, so the next one is stored and the
    // collection ends with the ids 1 and 2.
    writer_.BeginRecord();
    writer_.SetValue(0, "2");
    writer_.Write();
    EXPECT_EQ(Documents("keys").size(), 2u);
    EXPECT_EQ(writer_.GetDescription(), "To Collection: keys");
}

TEST_F(MongoWriterTest, ARowWithoutIdGetsOneObjectIdInFrontAsTheDriverWouldGiveIt) {
    WriteColumn("given", {"a", "a"});
    // Goes straight through the client, which adds the _id itself, and so gives a document to
    // compare with.
    Insert("byDriver", "{\"given\": \"a\"}");
    auto given = Documents("given");
    auto byDriver = Documents("byDriver").at(0).Clone();
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0].Keys(), (std::vector<std::string>{"_id", "given"}));
    EXPECT_EQ(given[0].TypeOf("_id"), TBsonType::ObjectId);
    EXPECT_EQ(given[0].Keys(), byDriver.Keys());
    EXPECT_EQ(given[0].Bytes().size(), byDriver.Bytes().size());
    EXPECT_NE(given[0], given[1]) << "each row has an id of its own";
    // The ids are bound to differ, so they are removed before the remaining bytes are compared.
    for (auto* document : {&given[0], &given[1], &byDriver}) document->Remove("_id");
    EXPECT_EQ(given[0], byDriver) << "the same bytes but for the id";
    EXPECT_EQ(given[1], byDriver);
}

TEST_F(MongoWriterTest, AColumnNamedIdIsTheRowsOnlyId) {
    writer_.SetCollection("own");
    writer_.SetFieldNames({"name", "_id"});
    writer_.BeforeWork();
    writer_.BeginRecord();
    writer_.SetValue(0, "x");
    writer_.SetValue(1, "7");
    writer_.Write();
    auto document = Documents("own").at(0).Clone();
    EXPECT_EQ(document.Keys(), (std::vector<std::string>{"_id", "name"})) << "the server puts it first";
    // The id is the column's own value, typed like that of another field, and not an ObjectId.
    EXPECT_EQ(document.GetInt64("_id"), 7);
}

TEST_F(MongoWriterTest, ADocumentFilledWithoutBeginRecordStillGetsItsIdInFront) {
    writer_.SetCollection("bare");
    writer_.SetFieldNames({"f"});
    // Neither BeforeWork nor BeginRecord has run, so the id has to be added on the way to the
    // server.
    writer_.SetValue(0, "1");
    writer_.Write();
    auto document = Documents("bare").at(0).Clone();
    EXPECT_EQ(document.Keys(), (std::vector<std::string>{"_id", "f"}));
    // Equal with the _id included, so the stored id is the writer's own, and Document still holds
    // the row after Write.
    EXPECT_EQ(document, writer_.Document()) << "stored as the writer holds it";
}

TEST_F(MongoWriterTest, TheWrittenCountIsRowsTheServerTookAndCountDocumentsAsksTheServer) {
    writer_.SetCollection("counted");
    writer_.SetFieldNames({"_id"});
    writer_.BeforeWork();
    // The third value repeats an id, so four rows are tried and three are taken.
    for (const std::string value : {"1", "2", "1", "3"}) {
        writer_.BeginRecord();
        writer_.SetValue(0, value);
        try {
            writer_.Write();
        } catch (const EStilbrook&) {
            // The repeated id is refused, and not counted.
        }
    }
    EXPECT_EQ(writer_.GetWrittenCount(), 3);
    // Written past the writer, so the server's number rises to 4 while the writer's stays at 3.
    Insert("counted", "{\"_id\": 9}");
    EXPECT_EQ(writer_.CountDocuments(), 4) << "whoever wrote them";
    EXPECT_EQ(writer_.GetWrittenCount(), 3);
    writer_.SetCollection("never-written");
    // A collection that does not exist counts as empty and is no error.
    EXPECT_EQ(writer_.CountDocuments(), 0);
}

}  // namespace
}  // namespace stilbrook
