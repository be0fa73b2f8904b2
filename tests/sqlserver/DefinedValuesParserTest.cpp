#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "sqlserver/DefinedValuesParser.h"

namespace stilbrook {
namespace {

using TDefinitions = std::vector<std::pair<std::string, std::string>>;

TEST(DefinedValuesParserTest, DefinitionsAreReadWithBlanksAroundTheSignAndQuotedValues) {
    TDefinedValuesParser parser("DEFINE a=5\n"
                                "-- DEFINE b = 7 c  =  x\n"
                                "DEFINE city=\"New York\" flag\n"
                                "select 1\n");
    EXPECT_EQ(parser.Definitions(), (TDefinitions{{"a", "5"}, {"b", "7"}, {"c", "x"}, {"city", "New York"}}));
}

TEST(DefinedValuesParserTest, ReferencesToDefinitionsAreReplacedAndTheDefinitionLinesStay) {
    struct Case {
        const char* script;
        const char* substituted;
    };
    const Case cases[] = {
        {"DEFINE a=5\nselect * from t where x = &&a and y = &&a",
         "DEFINE a=5\nselect * from t where x = 5 and y = 5"},
        // The whole name is the reference: &&ab is not &&a followed by "b".
        {"DEFINE a=5\nselect &&ab, &&a", "DEFINE a=5\nselect &&ab, 5"},
        {"DEFINE a=5 ab=7\nselect &&ab, &&a", "DEFINE a=5 ab=7\nselect 7, 5"},
        // A later definition of the same name wins.
        {"DEFINE n=1\nDEFINE n=2\nselect &&n", "DEFINE n=1\nDEFINE n=2\nselect 2"},
        // Nothing defined: the script is left as it is, "&&" and all.
        {"select 'a' + '&&b'", "select 'a' + '&&b'"},
        {"DEFINE t=\"my table\"\nselect * from [&&t]", "DEFINE t=\"my table\"\nselect * from [my table]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDefinedValuesParser(c.script).Substituted(), c.substituted) << c.script;
    }
}

}  // namespace
}  // namespace stilbrook
