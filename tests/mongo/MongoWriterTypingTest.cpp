/*
 * Checks which BSON type the writer gives a value, by writing rows to a Mongo server and comparing
 * the documents read back with expected shell JSON. Most tests pass a table of cases to Write or
 * WriteRows, which set up writer_, send one record per value, flush and read the collection;
 * Canonical then cuts out the text of "v". What the writer decides about a field outlives a single
 * row, so the order of values in a case matters and cases go into collections of their own. The
 * current TConfigSettings are shared too: tests set them before writing, and TearDown puts the
 * defaults back.
 */
#include <optional>

#include "MongoServerFixture.h"
#include "base/ConfigSettings.h"
#include "mongo/MongoWriter.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

/// The writer types every value into something that holds the same value:
/// by its column's SQL type when it knows it, by its text otherwise.
class MongoWriterTypingTest : public test::MongoServerFixture {
protected:
    // The base class set-up runs before the writer is given the address of connection_. The writer
    // is a member of the derived class, so it is destroyed before the fixture members it points
    // to.
    void SetUp() override {
        MongoServerFixture::SetUp();
        writer_.SetConnection(&connection_);
        // Pinned to a point because the case tables write their fractions that way, as in "0.5".
        writer_.SetDecimalSeparator('.');
    }
    // Tests leave their last DecimalAs and BinaryAs in the current settings, which would otherwise
    // carry over into the next test. GoogleTest calls this even when an ASSERT ended the test
    // early.
    void TearDown() override { TConfigSettings::SetCurrent(TConfigSettings()); }

    /// Writes one row per value into field "v" of `collection`, the column
    /// being of `kind`; the documents' "v" as read back.
    std::vector<TBsonDocument> Write(const std::string& collection, TColumnKind kind,
                                     const std::vector<std::string>& values) {
        // Each string becomes an optional that holds a value, so "" travels on as an empty text
        // and never as NULL.
        return WriteRows(collection, kind, std::vector<std::optional<std::string>>(values.begin(), values.end()));
    }

    /// As `Write`, a missing value being NULL.
    std::vector<TBsonDocument> WriteRows(const std::string& collection, TColumnKind kind,
                                         const std::vector<std::optional<std::string>>& values) {
        // Collection, field names and column kinds are all in place before BeforeWork, and the
        // records start after it.
        writer_.SetCollection(collection);
        writer_.SetFieldNames({"v"});
        // Kinds go by position like field names: the single kind here belongs to field 0, which is
        // "v".
        writer_.SetColumnKinds({kind});
        writer_.BeforeWork();
        for (const auto& value : values) {
            writer_.BeginRecord();
            // Asks whether a value is present, not whether it has characters, so "" takes the
            // SetValue branch.
            if (value) {
                writer_.SetValue(0, *value);
            } else {
                writer_.SetNull(0);
            }
            writer_.Write();
        }
        // Must come before the read below, or rows still waiting in the writer's batch would be
        // absent from the collection.
        writer_.FlushBatch();
        // Holds what the collection contains, not just the rows of this call, so callers pass a
        // name they have not written to before.
        std::vector<TBsonDocument> stored;
        for (const auto& document : Documents(collection)) stored.push_back(document.Clone());
        return stored;
    }

    /// The value of "v" in the shell's JSON form, which names its type.
    static std::string Canonical(const TBsonDocument& document) {
        // Relies on "v" being the last field: the value runs from behind the five characters of
        // "v": up to the two that close the document. With the key at 10 in a text of 20
        // characters, 20 - 10 - 5 - 2 leaves the three of 1.5. Without a "v" the whole JSON is
        // returned, so a failed comparison shows the document.
        std::string json = document.ToJson();
        auto at = json.find("\"v\": ");
        return at == std::string::npos ? json : json.substr(at + 5, json.size() - at - 5 - 2);
    }

    // One writer serves all the collections of a test, and GoogleTest builds a new fixture object
    // per test, so its decisions do not reach the next test.
    TMongoWriter writer_;
};

TEST_F(MongoWriterTypingTest, SourceKindsGiveTheirOwnTypesWhateverTheTextLooksLike) {
    struct Case {
        TColumnKind kind;
        // Written as consecutive rows of one field, so an earlier value can influence how a later
        // one is stored.
        std::vector<std::string> values;
        std::vector<std::string> stored;  // canonical extended JSON
    };
    // Decimals take the narrowest form that keeps their digits: 1.50 fits a double,
    // 922337203685477.5807 has 19 significant digits and needs Decimal128, and the long run of
    // nines exceeds Decimal128's 34 digits and stays text. In the Text case "8" is text only
    // because "007" came first; alone it would become a number. In the Other case "true" comes
    // first, and the digits after it stay text.
    const Case cases[] = {
        {TColumnKind::Integer, {"7", "-9223372036854775808"},
         {R"(NumberLong(7))", R"(NumberLong(-9223372036854775808))"}},
        {TColumnKind::Bit, {"true", "false"}, {"true", "false"}},
        {TColumnKind::Float, {"1", "0.5", "1e+100"},
         {"1.0", "0.5", "1e+100"}},
        {TColumnKind::Decimal,
         {"1.50", "0.1", "922337203685477.5807", "99999999999999.9999", "12345678901234567890.1234567890",
          "99999999999999999999999999999999999999", "-0.0001"},
         {"1.5", "0.1",
          R"(NumberDecimal("922337203685477.5807"))", R"(NumberDecimal("99999999999999.9999"))",
          R"(NumberDecimal("12345678901234567890.1234567890"))",
          R"("99999999999999999999999999999999999999")",
          "-1e-04"}},
        {TColumnKind::Binary, {"00000007", "000000000001E100", "12345678"},
         {R"("00000007")", R"("000000000001E100")", R"("12345678")"}},
        {TColumnKind::Time, {"12:34:56.1234567"}, {R"("12:34:56.1234567")"}},
        {TColumnKind::Text, {"007", "8"}, {R"("007")", R"("8")"}},
        {TColumnKind::Other, {"true", "42", "0"}, {"true", R"("42")", R"("0")"}},
        {TColumnKind::DateTime, {"2021-03-04T05:06:07.123"}, {R"(ISODate("2021-03-04T05:06:07.123Z"))"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A collection per case keeps the type found for "v" in one case from affecting the next.
        std::string collection = "kind" + std::to_string(n++);
        auto stored = Write(collection, c.kind, c.values);
        // Stops the test on a row count mismatch, since the loop below uses the same index for all
        // three vectors.
        ASSERT_EQ(stored.size(), c.values.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(Canonical(stored[i]), c.stored[i]) << collection << " " << c.values[i];
        }
    }
}

// The braces are dropped and the hex digits come back in lower case, so the check is on the
// identifier and not on its spelling.
TEST_F(MongoWriterTypingTest, AGuidColumnBecomesAUuid) {
    auto stored = Write("guid", TColumnKind::Guid, {"{00112233-4455-6677-8899-AABBCCDDEEFF}"});
    EXPECT_EQ(stored.at(0).TypeOf("v"), TBsonType::Binary);
    EXPECT_EQ(Canonical(stored[0]), R"(UUID("00112233-4455-6677-8899-aabbccddeeff"))");
}

TEST_F(MongoWriterTypingTest, DecimalAsAndBinaryAsChooseTheForm) {
    struct Case {
        TConfigSettings::TDecimalAs decimals;
        TConfigSettings::TBinaryAs binaries;
        std::string decimal, binary;
    };
    // Near 9.2e14 neighbouring doubles are 0.125 apart, so .5807 becomes .625 and prints as .6;
    // Decimal128 keeps the four decimals. For binaries, the bytes 00 01 FF are the base64 text
    // AAH/.
    const Case cases[] = {
        {TConfigSettings::TDecimalAs::Double, TConfigSettings::TBinaryAs::HexText,
         "922337203685477.6", R"("0001FF")"},
        {TConfigSettings::TDecimalAs::Decimal128, TConfigSettings::TBinaryAs::BinData,
         R"(NumberDecimal("922337203685477.5807"))",
         R"(BinData(0, "AAH/"))"},
        {TConfigSettings::TDecimalAs::Auto, TConfigSettings::TBinaryAs::BinData,
         R"(NumberDecimal("922337203685477.5807"))",
         R"(BinData(0, "AAH/"))"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Starts from defaults in each round, so only the two options of the case differ, and is
        // made current before Write sets the writer to work.
        TConfigSettings settings;
        settings.DecimalAs = c.decimals;
        settings.BinaryAs = c.binaries;
        TConfigSettings::SetCurrent(settings);
        std::string suffix = std::to_string(n++);
        EXPECT_EQ(Canonical(Write("dec" + suffix, TColumnKind::Decimal, {"922337203685477.5807"}).at(0)), c.decimal);
        EXPECT_EQ(Canonical(Write("bin" + suffix, TColumnKind::Binary, {"0001FF"}).at(0)), c.binary);
    }
    // The first test, which sets no DecimalAs, gets 1.5 for this same text. A Decimal128 can hold
    // 150 with exponent -2, so here the trailing zero survives.
    TConfigSettings settings;
    settings.DecimalAs = TConfigSettings::TDecimalAs::Decimal128;
    TConfigSettings::SetCurrent(settings);
    EXPECT_EQ(Canonical(Write("scale", TColumnKind::Decimal, {"1.50"}).at(0)), R"(NumberDecimal("1.50"))")
        << "Decimal128 keeps the scale as written";
}

TEST_F(MongoWriterTypingTest, TextBecomesANumberOnlyWhenTheNumberGivesTheTextBack) {
    struct Case {
        std::string value, stored;
    };
    // 42 prints as "42" again and is converted, while 007 would return as 7, 1.50 as 1.5 and +5 as
    // 5. 12345678901234567890 is beyond the 64-bit maximum of 9223372036854775807. Shell
    // constructors follow another rule: NumberLong(5) is converted when it is the whole text, but
    // stays text when more words follow.
    const Case cases[] = {
        {"42", R"(NumberLong(42))"},
        {"-7", R"(NumberLong(-7))"},
        {"1.5", "1.5"},
        {"007", R"("007")"},
        {"12345678901234567890", R"("12345678901234567890")"},
        {"1e3", R"("1e3")"},
        {"1.50", R"("1.50")"},
        {" 42", R"(" 42")"},
        {"+5", R"("+5")"},
        {"NumberLong(5) and more", R"("NumberLong(5) and more")"},
        {"ISODate(\"2021-01-01T00:00:00Z\") was the day", R"("ISODate(\"2021-01-01T00:00:00Z\") was the day")"},
        {"NumberLong(5)", R"(NumberLong(5))"},
    };
    // A column declared as text and one of unknown kind are expected to give the same results.
    for (TColumnKind kind : {TColumnKind::Text, TColumnKind::Unknown}) {
        int n = 0;
        for (const auto& c : cases) {
            // n restarts for each kind, so the kind's number is part of the name; without it both
            // passes would write to the same collections.
            std::string collection = "text" + std::to_string(static_cast<int>(kind)) + "_" + std::to_string(n++);
            EXPECT_EQ(Canonical(Write(collection, kind, {c.value}).at(0)), c.stored) << c.value;
        }
    }
}

// The first value settles the field, and a misfit stays text without unsettling it: after "7",
// "007" is kept as written, yet "8" is still a NumberLong. In a double field "2" becomes 2.0,
// whereas "2.0" stays text because the double's own text is "2". Booleans are looser, as "FALSE"
// becomes false although its case is lost.
TEST_F(MongoWriterTypingTest, ALaterValueThatTheFieldsKindWouldChangeStaysText) {
    auto ints = Write("later_ints", TColumnKind::Text, {"7", "007", "8"});
    EXPECT_EQ(Canonical(ints[1]), R"("007")");
    EXPECT_EQ(Canonical(ints[2]), R"(NumberLong(8))");
    auto bools = Write("later_bools", TColumnKind::Text, {"true", "42", "0", "FALSE"});
    EXPECT_EQ(Canonical(bools[1]), R"("42")");
    EXPECT_EQ(Canonical(bools[2]), R"("0")");
    EXPECT_EQ(Canonical(bools[3]), "false");
    auto floats = Write("later_floats", TColumnKind::Text, {"0.5", "2", "2.0"});
    EXPECT_EQ(Canonical(floats[1]), "2.0");
    EXPECT_EQ(Canonical(floats[2]), R"("2.0")");
}

TEST_F(MongoWriterTypingTest, AnEmptyValueIsStoredAsItIsAndNullAsNull) {
    constexpr auto kNull = std::nullopt;
    using TBinaryAs = TConfigSettings::TBinaryAs;
    struct Case {
        TColumnKind kind;
        TBinaryAs binaries;
        std::vector<std::optional<std::string>> values;
        std::vector<std::string> stored;  // canonical extended JSON
    };
    // An empty binary follows BinaryAs: "" as hex text, a zero-length BinData otherwise. The bytes
    // 00 FF are AP8= in base64. Neither NULL nor "" settles a field, so "0.5" after both still
    // becomes a double.
    const Case cases[] = {
        {TColumnKind::Text, TBinaryAs::HexText, {"", kNull, "x", ""}, {R"("")", "null", R"("x")", R"("")"}},
        {TColumnKind::Binary, TBinaryAs::HexText, {"", kNull, "00FF"}, {R"("")", "null", R"("00FF")"}},
        {TColumnKind::Binary, TBinaryAs::BinData, {"", kNull, "00FF"},
         {R"(BinData(0, ""))", "null", R"(BinData(0, "AP8="))"}},
        // The first non-empty value decides the field; '' stays '' in it.
        {TColumnKind::Unknown, TBinaryAs::HexText, {"", "7", "", kNull, "8"},
         {R"("")", "NumberLong(7)", R"("")", "null", "NumberLong(8)"}},
        {TColumnKind::Text, TBinaryAs::HexText, {kNull, "", "0.5", ""}, {"null", R"("")", "0.5", R"("")"}},
        {TColumnKind::Text, TBinaryAs::HexText, {"", "true", ""}, {R"("")", "true", R"("")"}},
        {TColumnKind::Unknown, TBinaryAs::HexText, {"2021-03-04T05:06:07", "", kNull},
         {R"(ISODate("2021-03-04T05:06:07.000Z"))", R"("")", "null"}},
        {TColumnKind::DateTime, TBinaryAs::HexText, {"", kNull, "2021-03-04T05:06:07.123"},
         {R"("")", "null", R"(ISODate("2021-03-04T05:06:07.123Z"))"}},
        {TColumnKind::Integer, TBinaryAs::HexText, {kNull, "7"}, {"null", "NumberLong(7)"}},
        {TColumnKind::Decimal, TBinaryAs::HexText, {kNull, "1.5"}, {"null", "1.5"}},
        {TColumnKind::Guid, TBinaryAs::HexText, {kNull}, {"null"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        TConfigSettings settings;
        settings.BinaryAs = c.binaries;
        TConfigSettings::SetCurrent(settings);
        std::string collection = "empty" + std::to_string(n++);
        auto stored = WriteRows(collection, c.kind, c.values);
        ASSERT_EQ(stored.size(), c.values.size()) << collection;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(Canonical(stored[i]), c.stored[i]) << collection << " row " << i;
        }
    }
}

TEST_F(MongoWriterTypingTest, ANullAndAnEmptyTextLandInTheirPlacesEvenInAnEmbeddedDocument) {
    writer_.SetCollection("nested");
    writer_.SetFieldNames({"v", "a.b", "a.c"});
    // With no kinds given, the writer has only the text of a value to go by.
    writer_.SetColumnKinds({});
    writer_.BeforeWork();
    writer_.BeginRecord();
    writer_.SetNull(0);
    writer_.SetNull(1);
    writer_.SetValue(2, "");
    writer_.Write();
    writer_.FlushBatch();
    auto stored = Documents("nested");
    ASSERT_EQ(stored.size(), 1u);
    // The text is compared from "v" onwards, which leaves out whatever the document holds before
    // it, such as an _id. The two dotted names must end up in one embedded document "a".
    std::string json = stored[0].ToJson(false);
    EXPECT_EQ(json.substr(json.find("\"v\"")), R"("v": null, "a": {"b": null, "c": ""}})");
    // Three field names were set, so 2 is the last valid index.
    EXPECT_THROW(writer_.SetNull(3), EListError);
}

TEST_F(MongoWriterTypingTest, FieldsAreTypedPerCollection) {
    Write("first", TColumnKind::Text, {"AB", "CD"});
    writer_.SetCollection("second");
    // "V" differs from the earlier "v" only in case, so a decision looked up without regard to the
    // collection could be mistaken for this field's.
    writer_.SetFieldNames({"V"});
    writer_.SetColumnKinds({});
    writer_.BeforeWork();
    for (const std::string value : {"1", "2"}) {
        writer_.BeginRecord();
        writer_.SetValue(0, value);
        writer_.Write();
    }
    writer_.FlushBatch();
    EXPECT_EQ(Documents("second").at(1).GetInt64("V"), 2) << "the text of another collection's field does not count";

    // One collection fed by several items (tables into one collection) keeps its decisions.
    Write("one", TColumnKind::Text, {"1"});
    // Neither SetCollection nor BeforeWork is called again, so the integer decision made from "1"
    // must still hold. Had it been forgotten, "AB" would be the first value, the field would be
    // text and "3" would not be stored as a number.
    writer_.SetFieldNames({"v"});
    writer_.BeginRecord();
    writer_.SetValue(0, "AB");
    writer_.Write();
    writer_.BeginRecord();
    writer_.SetValue(0, "3");
    writer_.Write();
    writer_.FlushBatch();
    auto one = Documents("one");
    EXPECT_EQ(one.at(1).GetString("v"), "AB");
    EXPECT_EQ(one.at(2).GetInt64("v"), 3);
}

}  // namespace
}  // namespace stilbrook
