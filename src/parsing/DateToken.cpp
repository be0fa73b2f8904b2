/*
 * Looks up tokens by group text and names by token in one shared table, scanned from the top.
 * Group texts are compared character by character, not as expressions, so an equivalent group
 * spelled differently gives None.
 */
#include "parsing/DateToken.h"

#include <array>

namespace stilbrook {

namespace {

struct TNamedGroup {
    std::string_view GroupText;
    std::string_view Name;
    TDateToken Token;
};

// In each raw literal the outermost parentheses belong to the literal and the next pair to the
// group text. No group text or token occurs twice, so the first hit is the only one.
constexpr std::array<TNamedGroup, 14> kNamedGroups = {{
    {R"((\d{4}))", "YEAR_4_REG", TDateToken::Year4},
    {R"((\d{2}))", "YEAR_2_REG", TDateToken::Year2},
    {R"((1[0-2]|0?[0-9]))", "MONTH_D_REG", TDateToken::MonthDigits},
    {R"((1[0-2]|0[0-9]))", "MONTH_D_2_REG", TDateToken::MonthDigits2},
    {R"(([^\d\s\-\\]*))", "MONTH_W_REG", TDateToken::MonthWord},
    {R"(([1|2][0-9]|3[0-1]|0?[0-9]))", "DAY_REG", TDateToken::Day},
    {R"(([1|2][0-9]|3[0-1]|0[0-9]))", "DAY_2_REG", TDateToken::Day2},
    {R"((2[0-4]|1[0-9]|0?[0-9]))", "HOUR_REG", TDateToken::Hour},
    {R"(([0-5]?[0-9]))", "MINUTE_REG", TDateToken::Minute},
    {R"((0?[0-9]|[1-5][0-9]))", "SECOND_REG", TDateToken::Second},
    {R"((\d{3}))", "F3_REG", TDateToken::Fraction3},
    {R"((\d{6}))", "F6_REG", TDateToken::Fraction6},
    {R"((\d{7}))", "F7_REG", TDateToken::Fraction7},
    {R"((\d{9}))", "F9_REG", TDateToken::Fraction9},
}};

}  // namespace

TDateToken TokenOfGroup(std::string_view groupText) {
    for (const TNamedGroup& group : kNamedGroups) {
        if (group.GroupText == groupText) {
            return group.Token;
        }
    }
    return TDateToken::None;
}

std::string_view TokenName(TDateToken token) {
    for (const TNamedGroup& group : kNamedGroups) {
        if (group.Token == token) {
            return group.Name;
        }
    }
    // Tokens without a row, such as Century or DayHalf, end here.
    return {};
}

}  // namespace stilbrook
