/*
 * Checks that a parameter list splits name=value texts, ignores case in names, trims values, keeps
 * the first of two equal names, and answers an empty text for a name that is missing or has no
 * equals sign.
 */
#include <gtest/gtest.h>

#include "app/ParamList.h"

namespace stilbrook {
namespace {

TEST(ParamListTest, NamesIgnoreCaseValuesAreTrimmedFirstOccurrenceWins) {
    TParamList params({"Session= /tmp/a b.uld ", "noequals", "LOGFILE=x.log", "session=other.uld",
                       "port=", "mongo_port=27017"});
    EXPECT_EQ(params.Value("session"), "/tmp/a b.uld");
    EXPECT_EQ(params.Value("logfile"), "x.log");
    EXPECT_EQ(params.Value("noequals"), "");
    EXPECT_EQ(params.Value("missing"), "");
    EXPECT_EQ(params.Value("port", "mongo_port"), "27017") << "an empty first name falls back";
    EXPECT_EQ(params.Value("mongo_port", "port"), "27017");
}

}  // namespace
}  // namespace stilbrook
