#pragma once

#include <string>

#include "app/Crontab.h"

namespace stilbrook {

/// The user's own crontab, read with `crontab -l` and installed with
/// `crontab <file>`, so cron sees every change at once and checks it.
class TUserCrontab : public TCrontab {
public:
    /// `program` is the crontab program, looked up on PATH.
    explicit TUserCrontab(std::string program = "crontab") : program_(std::move(program)) {}

    /// Empty when the user has no crontab yet. Throws EStilbrook with the
    /// program's complaint otherwise.
    std::string Read() const override;
    /// Throws EStilbrook with the program's complaint when it refuses the text.
    void Write(const std::string& text) override;

private:
    std::string program_;
};

}  // namespace stilbrook
