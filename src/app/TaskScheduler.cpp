/*
 * Edits the crontab as a list of lines: each operation reads the whole text afresh, finds its line
 * by the name in the marker, and a change writes the whole text back. No lines are cached between
 * calls, so edits made elsewhere are seen by the next call. Checks come before WriteLines, so a
 * refused change leaves the crontab untouched.
 */
#include "app/TaskScheduler.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/ChildProcess.h"
#include "app/Crontab.h"
#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

// A final line end adds no empty line, but empty lines between others are kept: "a\n\nb\n" gives
// "a", "" and "b", which WriteLines turns back into the same text.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// The index of the line that holds task `name`, or lines.size().
std::size_t FindLine(const std::vector<std::string>& lines, const std::string& name) {
    auto found = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return TScheduledTask::MarkedName(line) == name;
    });
    return static_cast<std::size_t>(found - lines.begin());
}

[[noreturn]] void NoSuchTask(const std::string& name) {
    throw EStilbrook("There is no task \"" + name + "\".");
}

/// Cron runs from the home folder, so a relative path would not be found.
TScheduledTask WithFullScriptPath(TScheduledTask task) {
    // An empty path is left as it is, so that Validate judges it and not absolute().
    if (!task.ScriptPath.empty()) {
        task.ScriptPath = std::filesystem::absolute(task.ScriptPath).lexically_normal().string();
    }
    // Validated after the path is completed, because the working folder may add characters that a
    // crontab line cannot take.
    task.Validate();
    return task;
}

}  // namespace

TTaskScheduler::TTaskScheduler() : TTaskScheduler(TCrontab::ForCurrentUser()) {}

TTaskScheduler::TTaskScheduler(std::unique_ptr<TCrontab> crontab) : crontab_(std::move(crontab)) {}

// Defined here because the header only declares TCrontab, and deleting it through unique_ptr needs
// the full type.
TTaskScheduler::~TTaskScheduler() = default;

std::vector<TScheduledTask> TTaskScheduler::List() const {
    std::vector<TScheduledTask> tasks;
    for (const auto& line : ReadLines()) {
        if (auto task = TScheduledTask::FromCrontabLine(line)) tasks.push_back(std::move(*task));
    }
    return tasks;
}

TScheduledTask TTaskScheduler::Find(const std::string& name) const {
    for (auto& task : List()) {
        if (task.Name == name) return task;
    }
    NoSuchTask(name);
}

void TTaskScheduler::Create(const TScheduledTask& task) {
    TScheduledTask full = WithFullScriptPath(task);
    auto lines = ReadLines();
    // The marker alone decides, so a name is also taken by a marked line that List leaves out as
    // unreadable.
    if (FindLine(lines, full.Name) != lines.size()) {
        throw EStilbrook("A task \"" + full.Name + "\" exists already.");
    }
    lines.push_back(full.ToCrontabLine());
    WriteLines(lines);
}

void TTaskScheduler::Change(const std::string& name, const TScheduledTask& task) {
    TScheduledTask full = WithFullScriptPath(task);
    auto lines = ReadLines();
    std::size_t index = FindLine(lines, name);
    if (index == lines.size()) NoSuchTask(name);
    // Checked only on a rename, as a task that keeps its name would otherwise collide with its own
    // line.
    if (full.Name != name && FindLine(lines, full.Name) != lines.size()) {
        throw EStilbrook("A task \"" + full.Name + "\" exists already.");
    }
    lines[index] = full.ToCrontabLine();
    WriteLines(lines);
}

void TTaskScheduler::Delete(const std::string& name) {
    auto lines = ReadLines();
    std::size_t index = FindLine(lines, name);
    if (index == lines.size()) NoSuchTask(name);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    WriteLines(lines);
}

pid_t TTaskScheduler::RunNow(const std::string& name) const {
    TScheduledTask task = Find(name);
    struct stat info {};
    // stat follows symbolic links, so a link to a script passes while a folder does not.
    if (::stat(task.ScriptPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw EStilbrook("The script \"" + task.ScriptPath + "\" of task \"" + name +
                         "\" does not exist.");
    }
    // The path is an argument of its own here, so it needs no quoting as in a crontab line.
    return StartChildInBackground({"/bin/sh", task.ScriptPath});
}

std::vector<std::string> TTaskScheduler::ReadLines() const { return SplitLines(crontab_->Read()); }

void TTaskScheduler::WriteLines(const std::vector<std::string>& lines) {
    std::string text;
    // cron ignores a last line without its line end.
    for (const auto& line : lines) text += line + "\n";
    crontab_->Write(text);
}

}  // namespace stilbrook
