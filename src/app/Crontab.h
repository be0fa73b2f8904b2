#pragma once

#include <memory>
#include <string>

namespace stilbrook {

/// Where the scheduled tasks live: the text of a crontab, read and written
/// whole.
class TCrontab {
public:
    /// The environment variable that points the tasks at a crontab file of
    /// their own instead of the user's crontab (tests and trials use it).
    static constexpr const char* kFileVariable = "STILBROOK_CRONTAB_FILE";

    virtual ~TCrontab() = default;

    /// The whole text; empty when there is none yet.
    virtual std::string Read() const = 0;
    /// Replaces the whole text.
    virtual void Write(const std::string& text) = 0;

    /// The file named by STILBROOK_CRONTAB_FILE when it is set and not empty,
    /// else the user's crontab through the `crontab` program.
    static std::unique_ptr<TCrontab> ForCurrentUser();
};

}  // namespace stilbrook
