#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mongo/BsonDocument.h"
#include "mongo/ContentComparer.h"

namespace stilbrook {
namespace {

/// Opens a stream over documents given as extended JSON.
TContentComparer::TOpen Stream(const std::vector<std::string>& documents) {
    return [documents] {
        auto next = std::make_shared<std::size_t>(0);
        auto current = std::make_shared<TBsonDocument>();
        return TContentComparer::TNext([documents, next, current](TBsonView& document) {
            if (*next >= documents.size()) return false;
            *current = TBsonDocument::FromJson(documents[(*next)++]);
            std::string_view bytes = current->Bytes();
            document = {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
            return true;
        });
    };
}

TContentComparer::TResult Compare(const std::vector<std::string>& key, bool idFromRows,
                                  const std::vector<std::string>& source, const std::vector<std::string>& target) {
    return TContentComparer(key, idFromRows).Compare(Stream(source), Stream(target));
}

TEST(ContentComparerTest, DocumentsPairedByKeyAreEqualMissingExtraOrDifferent) {
    struct Case {
        const char* Name;
        std::vector<std::string> Source;
        std::vector<std::string> Target;
        std::int64_t Equal, Missing, Extra, Different;
        std::string FirstDifference;
    };
    const std::vector<Case> cases = {
        {"the same", {R"({"id": 1, "a": "x"})", R"({"id": 2, "a": "y"})"},
         {R"({"_id": {"$oid": "0123456789abcdef01234567"}, "id": 1, "a": "x"})",
          R"({"_id": {"$oid": "0123456789abcdef01234568"}, "id": 2, "a": "y"})"},
         2, 0, 0, 0, ""},
        {"fields in another order", {R"({"id": 1, "a": "x", "b": 2})"}, {R"({"b": 2, "id": 1, "a": "x"})"},
         1, 0, 0, 0, ""},
        {"a value changed", {R"({"id": 1, "a": "x"})"}, {R"({"id": 1, "a": "z"})"}, 0, 0, 0, 1,
         R"(1: field a: source "x", collection "z")"},
        {"a number of another type", {R"({"id": 1, "n": {"$numberLong": "5"}})"}, {R"({"id": 1, "n": 5})"},
         0, 0, 0, 1, "1: field n: source NumberLong(5), collection 5"},
        {"a field gone", {R"({"id": 1, "a": "x", "b": true})"}, {R"({"id": 1, "a": "x"})"}, 0, 0, 0, 1,
         "1: field b: source true, the collection has no b"},
        {"a field added", {R"({"id": 1})"}, {R"({"id": 1, "c": null})"}, 0, 0, 0, 1,
         "1: field c: the source has no c, collection null"},
        {"rows missing and extra at both ends",
         {R"({"id": 1})", R"({"id": 3})", R"({"id": 4})", R"({"id": 9})"},
         {R"({"id": 0})", R"({"id": 3})", R"({"id": 5})", R"({"id": 9})", R"({"id": 10})"}, 2, 2, 3, 0, ""},
        {"an empty collection", {R"({"id": 1})", R"({"id": 2})"}, {}, 0, 2, 0, 0, ""},
        {"an empty source", {}, {R"({"id": 1})"}, 0, 0, 1, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto result = Compare({"id"}, false, c.Source, c.Target);
        ASSERT_TRUE(result.ByKey) << result.WhyByHash;
        EXPECT_EQ(result.Equal, c.Equal);
        EXPECT_EQ(result.Missing, c.Missing);
        EXPECT_EQ(result.Extra, c.Extra);
        EXPECT_EQ(result.Different, c.Different);
        EXPECT_EQ(result.Same(), c.Missing + c.Extra + c.Different == 0);
        EXPECT_EQ(result.Differences.empty() ? "" : result.Differences.front(), c.FirstDifference);
    }
}

TEST(ContentComparerTest, NamesTheFirstTenKeysOfEachKind) {
    std::vector<std::string> source;
    for (int i = 1; i <= 25; ++i) source.push_back(R"({"k": )" + std::to_string(i) + "}");
    auto result = Compare({"k"}, false, source, {});
    EXPECT_EQ(result.Missing, 25);
    ASSERT_EQ(result.MissingKeys.size(), TContentComparer::kNamed);
    EXPECT_EQ(result.MissingKeys.front(), "1");
    EXPECT_EQ(result.MissingKeys.back(), "10");
}

TEST(ContentComparerTest, ACompositeKeyIsNamedByItsFieldsAndPairsByAllOfThem) {
    auto result = Compare({"a", "b"}, false,
                          {R"({"a": 1, "b": "x", "v": 1})", R"({"a": 1, "b": "y", "v": 2})", R"({"a": 2, "b": "x"})"},
                          {R"({"a": 1, "b": "x", "v": 1})", R"({"a": 1, "b": "y", "v": 3})", R"({"a": 2, "b": "y"})"});
    EXPECT_EQ(result.Equal, 1);
    EXPECT_EQ(result.Different, 1);
    EXPECT_EQ(result.Differences.front(), R"({"a": 1, "b": "y"}: field v: source 2, collection 3)");
    ASSERT_EQ(result.MissingKeys.size(), 1u);
    EXPECT_EQ(result.MissingKeys.front(), R"({"a": 2, "b": "x"})");
    ASSERT_EQ(result.ExtraKeys.size(), 1u);
    EXPECT_EQ(result.ExtraKeys.front(), R"({"a": 2, "b": "y"})");
}

TEST(ContentComparerTest, TheIdTakesPartOnlyWhenTheRowsGiveIt) {
    std::vector<std::string> source{R"({"_id": 1, "a": "x"})"};
    std::vector<std::string> target{R"({"_id": 2, "a": "x"})"};
    EXPECT_TRUE(Compare({"a"}, false, source, target).Same());
    auto result = Compare({"a"}, true, source, target);
    EXPECT_EQ(result.Different, 1);
    EXPECT_EQ(result.Differences.front(), R"("x": field _id: source 1, collection 2)");
}

TEST(ContentComparerTest, KeysThatStopRisingTurnTheComparisonIntoOneOfTheWhole) {
    struct Case {
        const char* Name;
        std::vector<std::string> Source;
        std::vector<std::string> Target;
        std::string Why;
        bool Same;
    };
    const std::vector<Case> cases = {
        {"a source in another order, the same rows",
         {R"({"k": "b"})", R"({"k": "B"})"}, {R"({"k": "B"})", R"({"k": "b"})"},
         R"(the source does not come in MongoDB's order of the key ("B" after "b"))", true},
        {"a source in another order, other rows",
         {R"({"k": "b"})", R"({"k": "B"})"}, {R"({"k": "B"})", R"({"k": "c"})"},
         R"(the source does not come in MongoDB's order of the key ("B" after "b"))", false},
        {"a key twice in the source",
         {R"({"k": 1, "v": 1})", R"({"k": 1, "v": 2})"}, {R"({"k": 1, "v": 2})", R"({"k": 1, "v": 1})"},
         "the key 1 is there twice in the source", true},
        {"a key twice in the collection, once in the source",
         {R"({"k": 1, "v": 1})"}, {R"({"k": 1, "v": 1})", R"({"k": 1, "v": 1})"},
         "the key 1 is there twice in the collection", false},
        {"keys that sort alike and differ", {R"({"k": 5})"}, {R"({"k": 5.0})"},
         "the keys 5 and 5.0 sort alike and differ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto result = Compare({"k"}, false, c.Source, c.Target);
        EXPECT_FALSE(result.ByKey);
        EXPECT_EQ(result.WhyByHash, c.Why);
        EXPECT_EQ(result.Same(), c.Same);
        EXPECT_EQ(result.SourceDocuments, static_cast<std::int64_t>(c.Source.size())) << "read to the end";
        EXPECT_EQ(result.TargetDocuments, static_cast<std::int64_t>(c.Target.size())) << "read to the end";
    }
}

TEST(ContentComparerTest, WithoutAKeyTheMultisetsOfDocumentsAreCompared) {
    std::vector<std::string> rows{R"({"a": 1, "b": 2})", R"({"a": 3, "b": 4})", R"({"a": 3, "b": 4})"};
    struct Case {
        const char* Name;
        std::vector<std::string> Target;
        bool Same;
    };
    const std::vector<Case> cases = {
        {"another order of documents and fields",
         {R"({"b": 4, "a": 3})", R"({"_id": 7, "a": 1, "b": 2})", R"({"a": 3, "b": 4})"}, true},
        {"values swapped between documents", {R"({"a": 1, "b": 4})", R"({"a": 3, "b": 2})", R"({"a": 3, "b": 4})"},
         false},
        {"a duplicate gone", {R"({"a": 1, "b": 2})", R"({"a": 3, "b": 4})"}, false},
        {"a duplicate instead of another", {R"({"a": 1, "b": 2})", R"({"a": 1, "b": 2})", R"({"a": 3, "b": 4})"},
         false},
        {"a value of another type", {R"({"a": 1, "b": 2})", R"({"a": 3, "b": 4})", R"({"a": 3, "b": 4.0})"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto result = Compare({}, false, rows, c.Target);
        EXPECT_FALSE(result.ByKey);
        EXPECT_EQ(result.WhyByHash, "there is no key to pair rows with documents");
        EXPECT_EQ(result.Same(), c.Same);
    }
}

}  // namespace
}  // namespace stilbrook
