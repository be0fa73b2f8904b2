/*
 * Checks schedule text and brings it to one normal form before it becomes a TCronSchedule.
 * TryParse trims, lowercases and splits the text, then accepts either a single special word or
 * five fields, each tested against the rule at the same position. Parse turns a refusal into an
 * exception, and FromFields joins separate fields and goes through Parse, so both share the same
 * checks.
 */
#include "app/CronSchedule.h"

#include <array>
#include <optional>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::array<std::string_view, 8> kSpecialWords = {
    "@reboot", "@yearly", "@annually", "@monthly", "@weekly", "@daily", "@midnight", "@hourly"};

constexpr std::array<std::string_view, 12> kMonthNames = {
    "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 7> kDayNames = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};

/// The range of one field and the names it takes (the first name is `First`).
struct FieldRule {
    const char* Name;
    int Low;
    int High;
    const std::string_view* Names = nullptr;
    std::size_t NameCount = 0;
    int First = 0;
};

// The order is that of the fields in a crontab line, since TryParse pairs words and rules by
// index. Day of week runs to 7, so both 0 and 7 are taken as numbers, while the names cover 0 to
// 6.
const std::array<FieldRule, 5>& Rules() {
    static const std::array<FieldRule, 5> rules = {{
        {"minute", 0, 59},
        {"hour", 0, 23},
        {"day of month", 1, 31},
        {"month", 1, 12, kMonthNames.data(), kMonthNames.size(), 1},
        {"day of week", 0, 7, kDayNames.data(), kDayNames.size(), 0},
    }};
    return rules;
}

bool IsDigits(std::string_view text) {
    // At most three digits keeps the number at 999 or less, so the conversions that follow cannot
    // overflow an int.
    if (text.empty() || text.size() > 3) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::optional<int> ReadValue(std::string_view text, const FieldRule& rule) {
    if (IsDigits(text)) {
        int value = 0;
        for (char c : text) value = value * 10 + (c - '0');
        if (value < rule.Low || value > rule.High) return std::nullopt;
        return value;
    }
    // Names match in lower case only, which TryParse has ensured. In the month field "mar" is at
    // index 2 and gives 1 + 2 = 3.
    for (std::size_t i = 0; i < rule.NameCount; ++i) {
        if (text == rule.Names[i]) return rule.First + static_cast<int>(i);
    }
    return std::nullopt;
}

bool IsStep(std::string_view text, const FieldRule& rule) {
    if (!IsDigits(text)) return false;
    int step = std::stoi(std::string(text));
    // Some cron versions refuse steps beyond the field's highest value.
    return step >= 1 && step <= rule.High;
}

/// "*", "*/s", "v", "a-b" or "a-b/s".
bool IsElement(std::string_view element, const FieldRule& rule) {
    // For "1-5/2" the step is "2" and the range left over is "1-5". A second slash stays in the
    // step text and fails the digit test.
    std::string_view range = element;
    auto slash = element.find('/');
    if (slash != std::string_view::npos) {
        if (!IsStep(element.substr(slash + 1), rule)) return false;
        range = element.substr(0, slash);
    }
    if (range == "*") return true;
    auto dash = range.find('-');
    if (dash == std::string_view::npos) {
        // cron takes a step only after "*" or a range.
        return slash == std::string_view::npos && ReadValue(range, rule).has_value();
    }
    auto first = ReadValue(range.substr(0, dash), rule);
    auto last = ReadValue(range.substr(dash + 1), rule);
    // Ranges do not wrap round: "fri-sun" is 5 to 0 and is refused, while "fri-7" is 5 to 7 and
    // passes. A missing end, as in "5-", has no value and is refused too.
    return first && last && *first <= *last;
}

bool IsField(std::string_view field, const FieldRule& rule) {
    // A trailing comma is refused before the split, so the answer does not depend on whether Split
    // returns a last empty element.
    if (field.empty() || field.back() == ',') return false;
    for (const auto& element : Split(field, ',')) {
        if (!IsElement(element, rule)) return false;
    }
    return true;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has an unspecified value, so it is cleared before the next word
            // is collected.
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool TCronSchedule::TryParse(std::string_view text, TCronSchedule& schedule, std::string& error) {
    // Runs of blanks and tabs vanish here, so " 0  5 * * MON " is stored as "0 5 * * mon" and
    // compares equal to it. On failure the caller's schedule stays untouched.
    std::vector<std::string> words = Words(LowerCase(Trim(text)));
    if (words.size() == 1 && words[0].starts_with('@')) {
        for (auto word : kSpecialWords) {
            if (words[0] == word) {
                schedule = TCronSchedule(words[0]);
                return true;
            }
        }
        error = "Unknown schedule word " + Quoted(words[0]) + ".";
        return false;
    }
    // A special word followed by anything else also ends here, as "@daily x" is two words.
    if (words.size() != Rules().size()) {
        error = "A schedule has five fields (minute, hour, day of month, month, day of week) "
                "or is a word such as @daily.";
        return false;
    }
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!IsField(words[i], Rules()[i])) {
            error = std::string("Invalid ") + Rules()[i].Name + " " + Quoted(words[i]) + ".";
            return false;
        }
    }
    schedule = TCronSchedule(Join(words, " "));
    return true;
}

TCronSchedule TCronSchedule::Parse(std::string_view text) {
    TCronSchedule schedule;
    std::string error;
    if (!TryParse(text, schedule, error)) throw EStilbrook(error);
    return schedule;
}

TCronSchedule TCronSchedule::FromFields(const std::string& minute, const std::string& hour,
                                        const std::string& dayOfMonth, const std::string& month,
                                        const std::string& dayOfWeek) {
    std::vector<std::string> fields = {minute, hour, dayOfMonth, month, dayOfWeek};
    // Counting the joined words would not be enough: minute "0 5" with an empty hour still gives
    // five words in all.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // A blank inside one field would shift the others.
        if (Words(fields[i]).size() != 1) {
            throw EStilbrook(std::string("Invalid ") + Rules()[i].Name + " " + Quoted(fields[i]) + ".");
        }
    }
    return Parse(Join(fields, " "));
}

// The stored text has passed the parser or is the default "@daily", so this gives five words or
// one.
std::vector<std::string> TCronSchedule::Fields() const { return Words(text_); }

}  // namespace stilbrook
