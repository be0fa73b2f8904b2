#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/CronSchedule.h"

namespace stilbrook {

/// One task this program keeps in the user's crontab: a script run by
/// /bin/sh on a schedule. Its line ends with a marker comment holding the
/// task's name; lines without the marker belong to someone else.
class TScheduledTask {
public:
    /// The comment that marks a crontab line as ours; the name follows it.
    static constexpr std::string_view kMarker = "# stilbrook-task:";
    static constexpr std::size_t kMaxNameLength = 64;

    std::string Name;
    TCronSchedule Schedule;
    std::string ScriptPath;

    /// Throws EStilbrook when the name or the script path cannot go into a
    /// crontab line as they are.
    void Validate() const;
    /// "<schedule> /bin/sh '<script>' # stilbrook-task:<name>".
    std::string ToCrontabLine() const;

    /// A daily task for a batch script, named after the script's file name
    /// (characters a name cannot hold become "-"): what the new-task window
    /// starts from after a batch file was written.
    static TScheduledTask ForScript(const std::string& scriptPath);
    /// The task a line of ours describes; std::nullopt for other lines and
    /// for ours when they were edited beyond reading.
    static std::optional<TScheduledTask> FromCrontabLine(std::string_view line);
    /// The name in a line's marker; std::nullopt when the line is not ours.
    static std::optional<std::string> MarkedName(std::string_view line);
    /// 1 to 64 letters, digits, ".", "_" or "-": nothing a shell or cron reads.
    static bool IsValidName(std::string_view name);
};

}  // namespace stilbrook
