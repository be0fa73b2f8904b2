/*
 * Checks that name=value strings are looked up with case-insensitive names, trimmed values and a
 * fallback name, and that values set later win over the list.
 */
#include <gtest/gtest.h>

#include "base/ParamList.h"

namespace stilbrook {
namespace {

TEST(ParamListTest, NamesIgnoreCaseValuesAreTrimmedFirstOccurrenceWins) {
    // session occurs twice in different case: the first gives "/tmp/a b.uld", with its inner blank
    // kept, and other.uld is not returned.
    TParamList params({"Session= /tmp/a b.uld ", "noequals", "LOGFILE=x.log", "session=other.uld",
                       "port=", "mongo_port=27017"});
    EXPECT_EQ(params.Value("session"), "/tmp/a b.uld");
    EXPECT_EQ(params.Value("logfile"), "x.log");
    EXPECT_EQ(params.Value("noequals"), "");
    EXPECT_EQ(params.Value("missing"), "");
    EXPECT_EQ(params.Value("port", "mongo_port"), "27017") << "an empty first name falls back";
    EXPECT_EQ(params.Value("mongo_port", "port"), "27017");
}

TEST(ParamListTest, ASetValueWinsIsKeptAsItIsAndStopsTheFallback) {
    TParamList params({"mssql_password=given", "password=shared"});
    params.Set("MSSQL_Password", " from file ");
    params.Set("mongo_password", "");
    EXPECT_EQ(params.Value("mssql_password"), " from file ");
    EXPECT_EQ(params.Value("mssql_password", "password"), " from file ");
    EXPECT_EQ(params.Value("mongo_password", "password"), "") << "an empty set value is a value";
    EXPECT_EQ(params.Value("password"), "shared");
    // Set leaves the given strings alone, so neither " from file " nor the empty mongo_password
    // appears here.
    EXPECT_EQ(params.Params(), (std::vector<std::string>{"mssql_password=given", "password=shared"}));
}

}  // namespace
}  // namespace stilbrook
