#include "app/ScheduledTask.h"

#include <algorithm>
#include <filesystem>

#include "app/ShellText.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::string_view kCommand = "/bin/sh ";

/// Characters cron itself reads inside a command ("%" starts standard input)
/// or that would end the line.
bool HasCronSpecial(std::string_view text) {
    return text.find_first_of(std::string_view("%\n\r\0", 4)) != std::string_view::npos;
}

/// The schedule at the start of `body` and where the command begins.
std::optional<std::pair<TCronSchedule, std::size_t>> ReadSchedule(std::string_view body) {
    std::size_t fields = body.starts_with('@') ? 1 : 5;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < fields; ++i) {
        pos = body.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) return std::nullopt;
        pos = body.find_first_of(" \t", pos);
        if (pos == std::string_view::npos) return std::nullopt;
    }
    TCronSchedule schedule;
    std::string error;
    if (!TCronSchedule::TryParse(body.substr(0, pos), schedule, error)) return std::nullopt;
    return std::make_pair(schedule, pos);
}

}  // namespace

TScheduledTask TScheduledTask::ForScript(const std::string& scriptPath) {
    TScheduledTask task;
    task.ScriptPath = std::filesystem::absolute(scriptPath).lexically_normal().string();
    std::string stem = std::filesystem::path(task.ScriptPath).stem().string();
    for (char& c : stem) {
        if (!IsValidName(std::string_view(&c, 1))) c = '-';
    }
    task.Name = stem.empty() ? "task" : stem.substr(0, kMaxNameLength);
    return task;
}

bool TScheduledTask::IsValidName(std::string_view name) {
    auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    };
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), allowed);
}

void TScheduledTask::Validate() const {
    if (!IsValidName(Name)) {
        throw EStilbrook("Invalid task name \"" + Name +
                         "\": use 1 to 64 letters, digits, \".\", \"_\" or \"-\".");
    }
    if (ScriptPath.empty() || ScriptPath.front() != '/') {
        throw EStilbrook("The script of a task needs a full path: \"" + ScriptPath + "\".");
    }
    if (HasCronSpecial(ScriptPath)) {
        throw EStilbrook("The script path of a task cannot hold \"%\" or a line break: \"" +
                         ScriptPath + "\".");
    }
}

std::string TScheduledTask::ToCrontabLine() const {
    Validate();
    return Schedule.Text() + " " + std::string(kCommand) + ShellQuote(ScriptPath) + " " +
           std::string(kMarker) + Name;
}

std::optional<std::string> TScheduledTask::MarkedName(std::string_view line) {
    std::string_view trimmed = TrimView(line);
    // A line commented out by hand is no longer a task.
    if (trimmed.empty() || trimmed.front() == '#') return std::nullopt;
    auto marker = trimmed.rfind(kMarker);
    if (marker == std::string_view::npos || marker == 0 || trimmed[marker - 1] != ' ') {
        return std::nullopt;
    }
    std::string_view name = trimmed.substr(marker + kMarker.size());
    if (!IsValidName(name)) return std::nullopt;
    return std::string(name);
}

std::optional<TScheduledTask> TScheduledTask::FromCrontabLine(std::string_view line) {
    auto name = MarkedName(line);
    if (!name) return std::nullopt;
    std::string_view trimmed = TrimView(line);
    std::string_view body = TrimView(trimmed.substr(0, trimmed.rfind(kMarker)));
    auto schedule = ReadSchedule(body);
    if (!schedule) return std::nullopt;
    std::string_view command = TrimView(body.substr(schedule->second));
    if (!command.starts_with(kCommand)) return std::nullopt;
    auto script = ShellUnquote(TrimView(command.substr(kCommand.size())));
    if (!script) return std::nullopt;
    TScheduledTask task;
    task.Name = *name;
    task.Schedule = schedule->first;
    task.ScriptPath = *script;
    return task;
}

}  // namespace stilbrook
