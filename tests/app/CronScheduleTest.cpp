/*
 * Feeds schedule texts to the cron parser and checks the normalised form of the accepted ones and
 * the exact message for the refused ones. Two parameterised suites take their rows from tables:
 * good texts go through TryParse, bad ones through both TryParse and the throwing Parse, which
 * must give the same message. Plain tests then cover schedules built from separate fields and the
 * default schedule.
 */
#include <gtest/gtest.h>

#include "app/CronSchedule.h"
#include "platform/Exceptions.h"

namespace stilbrook {
namespace {

/// Case texts on one line, for the test listing.
std::string OneLine(const char* text) {
    std::string line;
    // A line feed becomes a backslash and an n, so a row such as " @hourly\n" cannot break the
    // listing in two.
    for (const char* c = text; *c != '\0'; ++c) line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return line;
}

// Normalised is the expected Text() after parsing: runs of blanks and tabs shrink to one space,
// outer blanks go and letters become lower case, while numbers, lists, ranges and steps stay as
// written. So "  30\t4  * *   *  " becomes "30 4 * * *".
struct GoodCase {
    const char* Text;
    const char* Normalised;
};

// GoogleTest finds PrintTo through the namespace of its argument, so it must stay beside the
// struct; otherwise a failing row is shown as raw bytes.
void PrintTo(const GoodCase& c, std::ostream* out) { *out << OneLine(c.Text); }

class CronScheduleGoodTest : public ::testing::TestWithParam<GoodCase> {};

TEST_P(CronScheduleGoodTest, IsAcceptedAndWrittenAsCronReadsIt) {
    TCronSchedule schedule;
    std::string error;
    // Stops the test on a failed parse, since comparing the text of a schedule that was not parsed
    // would only add a misleading second failure.
    ASSERT_TRUE(TCronSchedule::TryParse(GetParam().Text, schedule, error)) << error;
    EXPECT_EQ(schedule.Text(), GetParam().Normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, CronScheduleGoodTest,
    ::testing::Values(GoodCase{"* * * * *", "* * * * *"}, GoodCase{"0 2 * * *", "0 2 * * *"},
                      GoodCase{"  30\t4  * *   *  ", "30 4 * * *"},
                      GoodCase{"*/15 8-18 * * mon-fri", "*/15 8-18 * * mon-fri"},
                      GoodCase{"0,30 0-23/2 1,15 JAN-jun,Dec 0-7", "0,30 0-23/2 1,15 jan-jun,dec 0-7"},
                      GoodCase{"59 23 31 12 6", "59 23 31 12 6"}, GoodCase{"0 0 1 * 7", "0 0 1 * 7"},
                      GoodCase{"5 4 * * sun", "5 4 * * sun"}, GoodCase{"*/59 * * * *", "*/59 * * * *"},
                      GoodCase{"@daily", "@daily"}, GoodCase{"@REBOOT", "@reboot"},
                      GoodCase{"@yearly", "@yearly"}, GoodCase{"@annually", "@annually"},
                      GoodCase{"@monthly", "@monthly"}, GoodCase{"@weekly", "@weekly"},
                      GoodCase{"@midnight", "@midnight"}, GoodCase{" @hourly\n", "@hourly"}));

struct BadCase {
    const char* Text;
    const char* Error;
};

void PrintTo(const BadCase& c, std::ostream* out) { *out << OneLine(c.Text); }

class CronScheduleBadTest : public ::testing::TestWithParam<BadCase> {};

// Expected for an empty text, for too few or too many fields, and for a word followed by anything
// else.
constexpr const char* kFieldCount =
    "A schedule has five fields (minute, hour, day of month, month, day of week) or is a word such as @daily.";

TEST_P(CronScheduleBadTest, IsRefusedWithTheFieldAtFault) {
    // Starts from a value other than the default "@daily", so a refused parse that reset the
    // schedule would be noticed below.
    TCronSchedule schedule = TCronSchedule::Parse("@weekly");
    std::string error;
    EXPECT_FALSE(TCronSchedule::TryParse(GetParam().Text, schedule, error));
    EXPECT_EQ(error, GetParam().Error);
    EXPECT_EQ(schedule.Text(), "@weekly") << "a refused text changes nothing";
    try {
        TCronSchedule::Parse(GetParam().Text);
        // Reached only when Parse does not throw; without it a missing exception would let the
        // test pass.
        ADD_FAILURE() << "no exception";
    } catch (const EStilbrook& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().Error);
    }
}

// The message quotes the whole field rather than the faulty part of it, as "1,,2" shows. A step
// needs a range or a star before it, so "5/2" is refused, and "0010" is refused although its value
// would fit. Month names do not count as weekdays, nor the reverse. Text after a line feed gets
// the field count message, so no second line can follow a schedule into a crontab.
INSTANTIATE_TEST_SUITE_P(
    Schedules, CronScheduleBadTest,
    ::testing::Values(BadCase{"", kFieldCount}, BadCase{"* * * *", kFieldCount},
                      BadCase{"* * * * * *", kFieldCount}, BadCase{"@daily extra", kFieldCount},
                      BadCase{"* * * * *\nrm -rf ~", kFieldCount},
                      BadCase{"@often", "Unknown schedule word \"@often\"."},
                      BadCase{"60 * * * *", "Invalid minute \"60\"."},
                      BadCase{"-1 * * * *", "Invalid minute \"-1\"."},
                      BadCase{"*/0 * * * *", "Invalid minute \"*/0\"."},
                      BadCase{"*/60 * * * *", "Invalid minute \"*/60\"."},
                      BadCase{"5/2 * * * *", "Invalid minute \"5/2\"."},
                      BadCase{"10-5 * * * *", "Invalid minute \"10-5\"."},
                      BadCase{"1,,2 * * * *", "Invalid minute \"1,,2\"."},
                      BadCase{"1, * * * *", "Invalid minute \"1,\"."},
                      BadCase{"0x10 * * * *", "Invalid minute \"0x10\"."},
                      BadCase{"0010 * * * *", "Invalid minute \"0010\"."},
                      BadCase{"* 24 * * *", "Invalid hour \"24\"."},
                      BadCase{"* */24 * * *", "Invalid hour \"*/24\"."},
                      BadCase{"* * 0 * *", "Invalid day of month \"0\"."},
                      BadCase{"* * 32 * *", "Invalid day of month \"32\"."},
                      BadCase{"* * * 13 *", "Invalid month \"13\"."},
                      BadCase{"* * * foo *", "Invalid month \"foo\"."},
                      BadCase{"* * * mon *", "Invalid month \"mon\"."},
                      BadCase{"* * * * 8", "Invalid day of week \"8\"."},
                      BadCase{"* * * * jan", "Invalid day of week \"jan\"."},
                      BadCase{"* * * * mon;rm", "Invalid day of week \"mon;rm\"."},
                      BadCase{"* * * * $(id)", "Invalid day of week \"$(id)\"."},
                      BadCase{"0 2 * * *%", "Invalid day of week \"*%\"."}));

TEST(CronScheduleTest, FieldsGivenOneByOne) {
    EXPECT_EQ(TCronSchedule::FromFields("0", "2", "*", "*", "Mon").Text(), "0 2 * * mon");
    // Fields() gives the normalised parts too, so "Mon" comes back in lower case.
    EXPECT_EQ(TCronSchedule::FromFields("0", "2", "*", "*", "Mon").Fields(),
              (std::vector<std::string>{"0", "2", "*", "*", "mon"}));
    EXPECT_THROW(TCronSchedule::FromFields("0 1", "2", "*", "*", "*"), EStilbrook)
        << "a blank inside a field would shift the others";
    // Joined with blanks, an empty field would vanish and leave only four.
    EXPECT_THROW(TCronSchedule::FromFields("", "2", "*", "*", "*"), EStilbrook);
}

TEST(CronScheduleTest, DefaultIsDailyAndWordsAreOneField) {
    TCronSchedule schedule;
    EXPECT_EQ(schedule.Text(), "@daily");
    EXPECT_TRUE(schedule.IsSpecialWord());
    // A word is kept as it is and not expanded into the five fields it stands for.
    EXPECT_EQ(schedule.Fields(), (std::vector<std::string>{"@daily"}));
    EXPECT_FALSE(TCronSchedule::Parse("0 2 * * *").IsSpecialWord());
}

}  // namespace
}  // namespace stilbrook
