#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ScheduledTask.h"

namespace stilbrook {

class TCrontab;

/// The scheduled tasks of this program: crontab lines that run a batch
/// script with /bin/sh. Every change rewrites only the lines this program
/// marked as its own; all other lines stay exactly as they were.
class TTaskScheduler {
public:
    /// On the crontab `TCrontab::ForCurrentUser` chooses.
    TTaskScheduler();
    explicit TTaskScheduler(std::unique_ptr<TCrontab> crontab);
    ~TTaskScheduler();
    TTaskScheduler(const TTaskScheduler&) = delete;
    TTaskScheduler& operator=(const TTaskScheduler&) = delete;

    /// Our tasks in crontab order.
    std::vector<TScheduledTask> List() const;
    /// Adds a task at the end. Throws EStilbrook when the task is not valid or
    /// its name is taken.
    void Create(const TScheduledTask& task);
    /// Replaces the task `name` in its place (the new one may rename it).
    /// Throws EStilbrook when there is no such task or the new name is taken.
    void Change(const std::string& name, const TScheduledTask& task);
    /// Throws EStilbrook when there is no such task.
    void Delete(const std::string& name);
    /// Starts the task's script with /bin/sh in the background and returns its
    /// process id; the caller reaps it. Throws EStilbrook when there is no such
    /// task or its script is missing.
    pid_t RunNow(const std::string& name) const;

    /// The script of `name`; throws EStilbrook when there is no such task.
    TScheduledTask Find(const std::string& name) const;

private:
    std::vector<std::string> ReadLines() const;
    void WriteLines(const std::vector<std::string>& lines);

    std::unique_ptr<TCrontab> crontab_;
};

}  // namespace stilbrook
