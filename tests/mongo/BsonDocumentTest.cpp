#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "BsonBytes.h"
#include "mongo/BsonDocument.h"
#include "mongo/JsonError.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

using namespace bsonbytes;
using Strings = std::vector<std::string>;

const std::array<std::uint8_t, 12> kOidBytes = {0x5f, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0x6f, 0x70, 0x81, 0x92, 0x0a, 0x1b};

TBsonDocument Nested() {
    TBsonDocument nested;
    nested.AppendInt32("n", 1);
    return nested;
}

TBsonDocument ArrayOfTwo() {
    TBsonDocument array;
    array.AppendUtf8("0", "a");
    array.AppendBool("1", true);
    return array;
}

const std::string kNestedBytes = Document(Element(0x10, "n", Int32(1)));
const std::string kArrayBytes = Document(Element(0x02, "0", Text("a")) + Element(0x08, "1", "\x01"));

struct AppendCase {
    std::string name;
    std::function<void(TBsonDocument&, std::string_view key)> add;
    char type;
    std::string payload;
};

void PrintTo(const AppendCase& c, std::ostream* out) { *out << c.name; }

std::vector<AppendCase> AppendCases() {
    return {
        {"utf8", [](TBsonDocument& d, std::string_view k) { d.AppendUtf8(k, "\xC3\xA4x"); }, 0x02, Text("\xC3\xA4x")},
        {"int32", [](TBsonDocument& d, std::string_view k) { d.AppendInt32(k, -5); }, 0x10, Int32(-5)},
        {"int64", [](TBsonDocument& d, std::string_view k) { d.AppendInt64(k, 1LL << 40); }, 0x12, Int64(1LL << 40)},
        {"double", [](TBsonDocument& d, std::string_view k) { d.AppendDouble(k, 2.5); }, 0x01, Double(2.5)},
        {"bool", [](TBsonDocument& d, std::string_view k) { d.AppendBool(k, true); }, 0x08, "\x01"},
        {"date", [](TBsonDocument& d, std::string_view k) { d.AppendDateTime(k, -1); }, 0x09, Int64(-1)},
        {"null", [](TBsonDocument& d, std::string_view k) { d.AppendNull(k); }, 0x0A, ""},
        {"decimal", [](TBsonDocument& d, std::string_view k) { d.AppendDecimal128FromString(k, "1.5"); }, 0x13,
         Decimal(15, -1)},
        {"oid bytes", [](TBsonDocument& d, std::string_view k) { d.AppendObjectId(k, kOidBytes); }, 0x07,
         Hex("5f1a2b3c4d5e6f7081920a1b")},
        {"oid hex", [](TBsonDocument& d, std::string_view k) { d.AppendObjectIdFromHex(k, "5f1a2b3c4d5e6f7081920a1b"); },
         0x07, Hex("5f1a2b3c4d5e6f7081920a1b")},
        {"binary", [](TBsonDocument& d, std::string_view k) {
             const std::array<std::uint8_t, 3> bytes = {1, 2, 3};
             d.AppendBinary(k, 4, bytes);
         }, 0x05, Binary(4, "\x01\x02\x03")},
        {"document", [](TBsonDocument& d, std::string_view k) { d.AppendDocument(k, Nested()); }, 0x03, kNestedBytes},
        {"array", [](TBsonDocument& d, std::string_view k) { d.AppendArray(k, ArrayOfTwo()); }, 0x04, kArrayBytes},
    };
}

class BsonDocumentAppendTest : public testing::TestWithParam<AppendCase> {};

TEST_P(BsonDocumentAppendTest, AppendsExactBytesAtTheEnd) {
    TBsonDocument document;
    document.AppendInt32("first", 1);
    GetParam().add(document, "v");
    EXPECT_EQ(document.Bytes(), Document(Element(0x10, "first", Int32(1)) + Element(GetParam().type, "v", GetParam().payload)));
}

TEST_P(BsonDocumentAppendTest, AppendDoesNotLookForTheKey) {
    TBsonDocument document;
    GetParam().add(document, "v");
    GetParam().add(document, "v");
    EXPECT_EQ(document.Keys(), (Strings{"v", "v"}));
}

INSTANTIATE_TEST_SUITE_P(Types, BsonDocumentAppendTest, testing::ValuesIn(AppendCases()));

struct SetCase {
    std::string name;
    std::function<void(TBsonDocument&, std::string_view key)> set;
    char type;
    std::string payload;
};

void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

class BsonDocumentSetTest : public testing::TestWithParam<SetCase> {};

// The replaced item keeps its place; a duplicate later in the document goes.
TEST_P(BsonDocumentSetTest, ReplacesTheKeyInPlace) {
    TBsonDocument document;
    document.AppendInt32("a", 1);
    document.AppendUtf8("k", "old");
    document.AppendInt32("z", 2);
    document.AppendUtf8("k", "older");
    GetParam().set(document, "k");
    EXPECT_EQ(document.Bytes(), Document(Element(0x10, "a", Int32(1)) + Element(GetParam().type, "k", GetParam().payload) +
                                         Element(0x10, "z", Int32(2))));
}

TEST_P(BsonDocumentSetTest, AddsANewKeyAtTheEnd) {
    TBsonDocument document;
    document.AppendInt32("a", 1);
    GetParam().set(document, "k");
    EXPECT_EQ(document.Bytes(), Document(Element(0x10, "a", Int32(1)) + Element(GetParam().type, "k", GetParam().payload)));
}

INSTANTIATE_TEST_SUITE_P(Types, BsonDocumentSetTest, testing::Values(
    SetCase{"utf8", [](TBsonDocument& d, std::string_view k) { d.SetUtf8(k, "new"); }, 0x02, Text("new")},
    SetCase{"int32", [](TBsonDocument& d, std::string_view k) { d.SetInt32(k, 7); }, 0x10, Int32(7)},
    SetCase{"int64", [](TBsonDocument& d, std::string_view k) { d.SetInt64(k, -7); }, 0x12, Int64(-7)},
    SetCase{"double", [](TBsonDocument& d, std::string_view k) { d.SetDouble(k, 0.5); }, 0x01, Double(0.5)},
    SetCase{"bool", [](TBsonDocument& d, std::string_view k) { d.SetBool(k, false); }, 0x08, std::string(1, '\0')},
    SetCase{"date", [](TBsonDocument& d, std::string_view k) { d.SetDateTime(k, 1614834367123); }, 0x09,
            Int64(1614834367123)},
    SetCase{"null", [](TBsonDocument& d, std::string_view k) { d.SetNull(k); }, 0x0A, ""},
    SetCase{"document", [](TBsonDocument& d, std::string_view k) { d.SetDocument(k, Nested()); }, 0x03, kNestedBytes},
    SetCase{"array", [](TBsonDocument& d, std::string_view k) { d.SetArray(k, ArrayOfTwo()); }, 0x04, kArrayBytes}));

TEST(BsonDocumentTest, NewDocumentIsEmpty) {
    const TBsonDocument document;
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.Count(), 0u);
    EXPECT_EQ(document.Bytes(), Document(""));
    EXPECT_TRUE(document.Keys().empty());
}

TEST(BsonDocumentTest, ClearEmptiesAndTheDocumentStaysUsable) {
    TBsonDocument document;
    for (int i = 0; i < 100; ++i) {
        document.AppendUtf8("key" + std::to_string(i), std::string(50, 'x'));
    }
    document.Clear();
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.Bytes(), Document(""));
    document.AppendInt32("a", 1);
    EXPECT_EQ(document.Bytes(), Document(Element(0x10, "a", Int32(1))));
}

TEST(BsonDocumentTest, MoveTransfersTheDocument) {
    TBsonDocument source;
    source.AppendInt32("a", 1);
    TBsonDocument target(std::move(source));
    EXPECT_EQ(target.Bytes(), Document(Element(0x10, "a", Int32(1))));
    EXPECT_THROW(source.Count(), EStilbrook);  // NOLINT(bugprone-use-after-move): the refusal is under test
    source = TBsonDocument();
    source.AppendInt32("b", 2);
    EXPECT_EQ(source.Keys(), Strings{"b"});
    target = std::move(source);
    EXPECT_EQ(target.Keys(), Strings{"b"});
}

TEST(BsonDocumentTest, CloneIsIndependent) {
    TBsonDocument original;
    original.AppendInt32("a", 1);
    TBsonDocument copy = original.Clone();
    copy.SetInt32("a", 2);
    EXPECT_EQ(original.GetInt64("a"), 1);
    EXPECT_EQ(copy.GetInt64("a"), 2);
}

TEST(BsonDocumentTest, KeysHasTypeOfAndCount) {
    const TBsonDocument document = TBsonDocument::FromJson(
        "{s: 'x', i: 1, l: NumberLong(1), d: 1.5, b: true, t: ISODate('2021-03-04'), n: null, o: {}, a: [], "
        "id: ObjectId('5f1a2b3c4d5e6f7081920a1b'), m: NumberDecimal('1'), bin: BinData(0, '')}");
    EXPECT_EQ(document.Keys(), (Strings{"s", "i", "l", "d", "b", "t", "n", "o", "a", "id", "m", "bin"}));
    EXPECT_EQ(document.Count(), 12u);
    EXPECT_TRUE(document.Has("bin"));
    EXPECT_FALSE(document.Has("S"));
    const std::vector<std::pair<std::string, TBsonType>> types = {
        {"s", TBsonType::Utf8},     {"i", TBsonType::Int32},   {"l", TBsonType::Int64},     {"d", TBsonType::Double},
        {"b", TBsonType::Bool},     {"t", TBsonType::DateTime}, {"n", TBsonType::Null},     {"o", TBsonType::Document},
        {"a", TBsonType::Array},    {"id", TBsonType::ObjectId}, {"m", TBsonType::Decimal128}, {"bin", TBsonType::Binary},
        {"missing", TBsonType::None}};
    for (const auto& [key, type] : types) {
        EXPECT_EQ(document.TypeOf(key), type) << key;
    }
}

TEST(BsonDocumentTest, GettersReadTypedValues) {
    const TBsonDocument document = TBsonDocument::FromJson(
        "{s: 'caf\xC3\xA9', i: -3, l: NumberLong('9007199254740993'), d: -2.75, b: false, "
        "t: ISODate('2021-03-04T05:06:07.123Z'), o: {n: 1}, a: ['a', true]}");
    EXPECT_EQ(document.GetString("s"), "caf\xC3\xA9");
    EXPECT_EQ(document.GetInt64("i"), -3);
    EXPECT_EQ(document.GetInt64("l"), 9007199254740993LL);
    EXPECT_EQ(document.GetInt64("d"), -2);  // cut toward zero
    EXPECT_EQ(document.GetDouble("d"), -2.75);
    EXPECT_EQ(document.GetDouble("i"), -3.0);
    EXPECT_EQ(document.GetDouble("l"), 9007199254740992.0);
    EXPECT_FALSE(document.GetBool("b"));
    EXPECT_EQ(document.GetDateTime("t"), 1614834367123);
    EXPECT_EQ(document.GetDocument("o").Bytes(), kNestedBytes);
    EXPECT_EQ(document.GetArray("a").Bytes(), kArrayBytes);
}

TEST(BsonDocumentTest, GettersRefuseMissingKeysAndOtherTypes) {
    const TBsonDocument document = TBsonDocument::FromJson("{s: 'x', i: 1, big: 1e19, nan: NaN, o: {}, a: []}");
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"missing string", [&] { document.GetString("none"); }},
        {"int as string", [&] { document.GetString("i"); }},
        {"string as int64", [&] { document.GetInt64("s"); }},
        {"double beyond int64", [&] { document.GetInt64("big"); }},
        {"NaN as int64", [&] { document.GetInt64("nan"); }},
        {"string as double", [&] { document.GetDouble("s"); }},
        {"int as bool", [&] { document.GetBool("i"); }},
        {"int as date", [&] { document.GetDateTime("i"); }},
        {"array as document", [&] { document.GetDocument("a"); }},
        {"document as array", [&] { document.GetArray("o"); }},
        {"missing document", [&] { document.GetDocument("none"); }},
    };
    for (const auto& [name, call] : refused) {
        EXPECT_THROW(call(), EStilbrook) << name;
    }
}

TEST(BsonDocumentTest, GetterNamesTheKeyAndTheProblem) {
    const TBsonDocument document = TBsonDocument::FromJson("{i: 1}");
    EXPECT_THROW(
        {
            try {
                document.GetString("i");
            } catch (const EStilbrook& error) {
                EXPECT_STREQ(error.what(), "The BSON item \"i\" is not a text");
                throw;
            }
        },
        EStilbrook);
    EXPECT_THROW(
        {
            try {
                document.GetBool("x");
            } catch (const EStilbrook& error) {
                EXPECT_STREQ(error.what(), "The BSON document has no item \"x\"");
                throw;
            }
        },
        EStilbrook);
}

TEST(BsonDocumentTest, RemoveDropsEveryItemOfTheKey) {
    TBsonDocument document = TBsonDocument::FromJson("{a: 1, b: 2, a: 3, c: 4}");
    EXPECT_TRUE(document.Remove("a"));
    EXPECT_EQ(document.Keys(), (Strings{"b", "c"}));
    EXPECT_FALSE(document.Remove("a"));
    EXPECT_EQ(document.Keys(), (Strings{"b", "c"}));
}

TEST(BsonDocumentTest, MergeJsonAddsAndReplacesKeys) {
    TBsonDocument document = TBsonDocument::FromJson("{a: 1, b: 2}");
    document.MergeJson("{b: 'x', c: [1, 2], a: NumberLong(5)}");
    EXPECT_EQ(document, TBsonDocument::FromJson("{a: NumberLong(5), b: 'x', c: [1, 2]}"));
}

TEST(BsonDocumentTest, MergeJsonIntoEmptyDocumentReadsIt) {
    TBsonDocument document;
    document.MergeJson("{list: [1, 'two']}");
    EXPECT_EQ(document, TBsonDocument::FromJson("{list: [1, 'two']}"));
}

TEST(BsonDocumentTest, FailedMergeJsonLeavesTheDocument) {
    TBsonDocument document = TBsonDocument::FromJson("{a: 1}");
    EXPECT_THROW(document.MergeJson("{b: 2, a: }"), EJsonError);
    EXPECT_EQ(document, TBsonDocument::FromJson("{a: 1}"));
}

TEST(BsonDocumentTest, MergeWithItselfChangesNothing) {
    TBsonDocument document = TBsonDocument::FromJson("{a: 1, b: {c: 2}}");
    document.Merge(document);
    EXPECT_EQ(document, TBsonDocument::FromJson("{a: 1, b: {c: 2}}"));
}

TEST(BsonDocumentTest, DocumentAppendedToItselfIsACopy) {
    TBsonDocument document = TBsonDocument::FromJson("{a: 1}");
    document.AppendDocument("self", document);
    EXPECT_EQ(document, TBsonDocument::FromJson("{a: 1, self: {a: 1}}"));
    document.SetDocument("self", document);
    EXPECT_EQ(document, TBsonDocument::FromJson("{a: 1, self: {a: 1, self: {a: 1}}}"));
}

TEST(BsonDocumentTest, RefusedAppendsRaiseAndLeaveTheDocument) {
    TBsonDocument document;
    document.AppendInt32("a", 1);
    const std::vector<std::pair<std::string, std::function<void()>>> refused = {
        {"NUL in key", [&] { document.AppendInt32(std::string_view("b\0c", 3), 1); }},
        {"NUL in key of a set", [&] { document.SetInt32(std::string_view("a\0", 2), 1); }},
        {"bad decimal", [&] { document.AppendDecimal128FromString("d", "1.5.5"); }},
        {"bad oid", [&] { document.AppendObjectIdFromHex("o", "5f1a2b3c4d5e6f7081920a1"); }},
        {"oid not hex", [&] { document.AppendObjectIdFromHex("o", "5f1a2b3c4d5e6f7081920a1z"); }},
    };
    for (const auto& [name, call] : refused) {
        EXPECT_THROW(call(), EStilbrook) << name;
        EXPECT_EQ(document.Bytes(), Document(Element(0x10, "a", Int32(1)))) << name;
    }
}

TEST(BsonDocumentTest, FromBytesChecksTheWholeDocument) {
    const std::string valid = Document(Element(0x02, "s", Text("x")) + Element(0x03, "o", kNestedBytes));
    EXPECT_EQ(ToDocument(valid).Bytes(), valid);
    std::string wrongLength = valid;
    wrongLength[0] = static_cast<char>(valid.size() + 1);
    std::string noTerminator = valid;
    noTerminator.back() = 'x';
    std::string badStringLength = valid;
    badStringLength[7] = 0x40;  // the length of "x" now points past the document
    const std::vector<std::pair<std::string, std::string>> invalid = {
        {"empty", ""}, {"wrong length", wrongLength}, {"no terminator", noTerminator},
        {"bad string length", badStringLength}, {"truncated", valid.substr(0, valid.size() - 3)}};
    for (const auto& [name, bytes] : invalid) {
        EXPECT_THROW(ToDocument(bytes), EStilbrook) << name;
    }
}

TEST(BsonDocumentTest, EqualityComparesBytes) {
    EXPECT_EQ(TBsonDocument::FromJson("{a: 1, b: 'x'}"), TBsonDocument::FromJson("{\"a\": 1, 'b': \"x\"}"));
    EXPECT_FALSE(TBsonDocument::FromJson("{a: 1, b: 2}") == TBsonDocument::FromJson("{b: 2, a: 1}"));
    EXPECT_FALSE(TBsonDocument::FromJson("{a: 1}") == TBsonDocument::FromJson("{a: NumberLong(1)}"));
}

}  // namespace
}  // namespace stilbrook
