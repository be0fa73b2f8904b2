/*
 * Checks that a staging name follows from its target alone, so that it can be found again, and
 * that long names are shortened without colliding.
 */
#include <gtest/gtest.h>

#include "mongo/StagingCollection.h"

namespace stilbrook {
namespace {

TEST(StagingCollectionTest, EveryTargetHasOneStagingNameThatFitsMongoDb) {
    EXPECT_EQ(TStagingCollection::NameFor("shop", "orders"), "stilbrook.staging.orders");
    EXPECT_EQ(TStagingCollection::NameFor("shop", "sales.2024"), "stilbrook.staging.sales.2024");

    // With the prefix (18) and "shop." (5), 110 letters would make 133, over the limit of 120. The
    // name with "d" added differs just at its end, so simply cutting both would make them equal.
    std::string longName(110, 'c');
    std::string staged = TStagingCollection::NameFor("shop", longName);
    EXPECT_EQ(staged.rfind("stilbrook.staging.", 0), 0u);
    EXPECT_LE(std::string("shop.").size() + staged.size(), 120u);
    EXPECT_EQ(staged, TStagingCollection::NameFor("shop", longName)) << "a later run finds what an earlier left";
    EXPECT_NE(staged, TStagingCollection::NameFor("shop", longName + "d"));
}

}  // namespace
}  // namespace stilbrook
