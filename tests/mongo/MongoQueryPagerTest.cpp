#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MongoServerFixture.h"
#include "mongo/BsonTreeItem.h"
#include "mongo/MongoQueryPager.h"
#include "mongo/MongoQueryRunner.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

class MongoQueryPagerTest : public test::MongoServerFixture {
protected:
    void SetUp() override {
        MongoServerFixture::SetUp();
        for (int i = 1; i <= 60; ++i) Insert("c", "{n: " + std::to_string(i) + "}");
    }

    /// The "n" of every document of the page.
    static std::vector<std::int64_t> Numbers(const TMongoQueryPager& pager) {
        std::vector<std::int64_t> numbers;
        for (const TBsonDocument& document : pager.Documents()) numbers.push_back(document.GetInt64("n"));
        return numbers;
    }

    static std::vector<std::int64_t> Range(std::int64_t first, std::int64_t last, std::int64_t step = 1) {
        std::vector<std::int64_t> numbers;
        for (std::int64_t n = first; step > 0 ? n <= last : n >= last; n += step) numbers.push_back(n);
        return numbers;
    }
};

TEST_F(MongoQueryPagerTest, AFindIsReadTwentyFiveDocumentsAPageUntilNoneAreLeft) {
    TMongoQueryPager pager(connection_.Client());
    pager.Start("db.c.find({})");
    ASSERT_TRUE(pager.IsFind());
    EXPECT_EQ(Numbers(pager), Range(1, 25));
    EXPECT_TRUE(pager.HasMore());
    ASSERT_TRUE(pager.NextPage());
    EXPECT_EQ(pager.FirstNumber(), 26);
    EXPECT_EQ(Numbers(pager), Range(26, 50));
    ASSERT_TRUE(pager.NextPage());
    EXPECT_EQ(Numbers(pager), Range(51, 60));
    EXPECT_FALSE(pager.HasMore());
    EXPECT_FALSE(pager.NextPage());
    EXPECT_EQ(pager.PageNumber(), 3);
    EXPECT_EQ(Numbers(pager), Range(51, 60)) << "the last page stays";
}

TEST_F(MongoQueryPagerTest, ALimitCapsTheDocumentsOverAllPagesAndAFullLastPageHasNoNext) {
    TMongoQueryPager pager(connection_.Client());
    pager.Start("db.c.find().limit(30)");
    EXPECT_TRUE(pager.NextPage());
    EXPECT_EQ(Numbers(pager), Range(26, 30));
    EXPECT_FALSE(pager.HasMore());

    pager.Start("db.c.find({n: {$lte: 25}})");
    EXPECT_EQ(Numbers(pager), Range(1, 25));
    EXPECT_FALSE(pager.HasMore()) << "exactly one page of documents";
}

TEST_F(MongoQueryPagerTest, SortSkipAndProjectionReachTheServer) {
    TMongoQueryPager pager(connection_.Client(), 5);
    pager.Start("db.c.find({n: {$gt: 10}}, {n: 1, _id: 0}).sort({n: -1}).skip(3).limit(7)");
    EXPECT_EQ(Numbers(pager), Range(57, 53, -1));
    EXPECT_FALSE(pager.Documents().front().Has("_id"));
    ASSERT_TRUE(pager.NextPage());
    EXPECT_EQ(Numbers(pager), Range(52, 51, -1));

    auto find = TMongoQueryRunner::ParseFindText("db.c.find({}).sort({a: 1, b: -1}).skip(4)");
    EXPECT_EQ(find.Sort, "{a: 1, b: -1}");
    EXPECT_EQ(find.Skip, 4);
    EXPECT_THROW(TMongoQueryRunner::ParseFindText("db.c.find().skip(two)"), EStilbrook);
}

TEST_F(MongoQueryPagerTest, OtherFormsHaveOneAnswerAndErrorsLeaveNoPage) {
    TMongoQueryPager pager(connection_.Client());
    pager.Start("db.c.find()");
    pager.Start("db.c.countDocuments({n: {$gt: 50}})");
    EXPECT_FALSE(pager.IsFind());
    EXPECT_EQ(pager.Answer(), "10");
    EXPECT_TRUE(pager.Documents().empty());
    EXPECT_THROW(pager.Start("db.c.find({n: })"), EStilbrook);
    EXPECT_TRUE(pager.Documents().empty());
    EXPECT_FALSE(pager.HasMore());
}

/// getCollection names any collection, dots included, in every form.
TEST_F(MongoQueryPagerTest, GetCollectionReachesACollectionWithDotsInItsName) {
    for (int i = 1; i <= 3; ++i) Insert("wz.delivered", "{n: " + std::to_string(i) + "}");
    TMongoQueryPager pager(connection_.Client());
    const std::vector<std::pair<std::string, std::string>> answers = {
        {R"(db.getCollection("wz.delivered").countDocuments({n: {$gt: 1}}))", "2"},
        {"db.getCollection('wz.delivered').count({})", "3"},
        {R"(db.getCollection("c").find({n: 7}).count())", "1"},
    };
    for (const auto& [text, answer] : answers) {
        pager.Start(text);
        EXPECT_EQ(pager.Answer(), answer) << text;
    }
    pager.Start(R"(db.getCollection("wz.delivered").find({n: {$gte: 2}}).sort({n: -1}))");
    ASSERT_TRUE(pager.IsFind());
    EXPECT_EQ(Numbers(pager), (std::vector<std::int64_t>{3, 2}));
    pager.Start(R"(db.getCollection( "wz.delivered" ).aggregate([{$match: {n: 1}}]))");
    EXPECT_NE(pager.Answer().find("\"n\": 1"), std::string::npos) << pager.Answer();
}

TEST(BsonTreeItemTest, MembersKeepOrderNestingAndTheShellTextOfEachValue) {
    TBsonDocument document = TBsonDocument::FromJson(
        R"({"name": "Anna", "big": {"$numberLong": "9007199254740993"}, "price": {"$numberDecimal": "12.50"},
            "tags": ["a", "b"], "address": {"city": "Graz", "zip": null}})");
    std::vector<TBsonTreeItem> items = TBsonTreeItem::Members(document);
    ASSERT_EQ(items.size(), 5u);
    struct TCase {
        std::string Key, Value, Type;
    };
    std::vector<TCase> cases{{"name", "\"Anna\"", "String"},
                             {"big", "NumberLong(9007199254740993)", "Int64"},
                             {"price", "NumberDecimal(\"12.50\")", "Decimal128"},
                             {"tags", "[ 2 items ]", "Array"},
                             {"address", "{ 2 fields }", "Object"}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(items[i].Key, cases[i].Key);
        EXPECT_EQ(items[i].Value, cases[i].Value) << cases[i].Key;
        EXPECT_EQ(items[i].Type, cases[i].Type) << cases[i].Key;
    }
    ASSERT_EQ(items[4].Children.size(), 2u);
    EXPECT_EQ(items[4].Children[1].Key, "zip");
    EXPECT_EQ(items[4].Children[1].Type, "Null");
    EXPECT_EQ(items[3].Children[1].Key, "1");
    EXPECT_EQ(items[3].Children[1].Value, "\"b\"");
}

}  // namespace
}  // namespace stilbrook
