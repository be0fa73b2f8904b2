#pragma once

#include <string>

#include "app/Crontab.h"

namespace stilbrook {

/// A crontab kept in a plain file that no cron daemon reads: the same text
/// the user's crontab would hold, for tests and trials.
class TCrontabFile : public TCrontab {
public:
    explicit TCrontabFile(std::string fileName) : fileName_(std::move(fileName)) {}

    /// Empty when the file does not exist.
    std::string Read() const override;
    /// Written atomically, readable by its owner only.
    void Write(const std::string& text) override;

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

}  // namespace stilbrook
