#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace stilbrook {

/// When cron starts a scheduled task: five fields (minute, hour, day of
/// month, month, day of week) or one of the words "@reboot", "@yearly",
/// "@annually", "@monthly", "@weekly", "@daily", "@midnight", "@hourly".
/// A field is a list of "*", values or ranges, each optionally with a
/// "/step"; months and weekdays may be named ("jan", "mon"). Only what cron
/// accepts is accepted, and only letters, digits and "*,-/" can appear, so a
/// schedule can never carry anything else into a crontab line.
class TCronSchedule {
public:
    /// Every day at midnight.
    TCronSchedule() : text_("@daily") {}

    /// Throws EStilbrook naming the field at fault.
    static TCronSchedule Parse(std::string_view text);
    /// The five fields given one by one.
    static TCronSchedule FromFields(const std::string& minute, const std::string& hour,
                                    const std::string& dayOfMonth, const std::string& month,
                                    const std::string& dayOfWeek);
    /// False with the reason in `error` when `text` is not a schedule.
    static bool TryParse(std::string_view text, TCronSchedule& schedule, std::string& error);

    /// The schedule as a crontab line starts: fields lowercased, one blank apart.
    const std::string& Text() const { return text_; }
    /// The five fields, or the one word.
    std::vector<std::string> Fields() const;
    bool IsSpecialWord() const { return text_.starts_with('@'); }

    bool operator==(const TCronSchedule& other) const { return text_ == other.text_; }

private:
    explicit TCronSchedule(std::string text) : text_(std::move(text)) {}

    std::string text_;
};

}  // namespace stilbrook
