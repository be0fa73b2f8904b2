#pragma once

#include <memory>
#include <string>

#include "platform/UniqueFd.h"

namespace stilbrook {

/// An exclusive flock() on a lock file, taken without waiting, that names the
/// process holding it. The kernel drops the lock when its descriptor closes,
/// also when the holder dies by any signal, so a lock is never left stale;
/// the pid in the file only tells a refused taker who is in the way.
/// Separate objects lock independently even within one process.
class TExclusiveFileLock {
public:
    /// The lock on `path` (created with mode 0600 when missing), with this
    /// process's pid and `note` written into the file; nullptr when another
    /// holds the lock. Raises EInOutError when the file cannot be opened,
    /// locked or written.
    static std::unique_ptr<TExclusiveFileLock> TryTake(const std::string& path, const std::string& note);
    /// The pid a holder wrote into the lock file at `path`; 0 when none can
    /// be read (the file is missing, or the lock was let go meanwhile).
    static long Holder(const std::string& path);

    /// Empties the file and lets the lock go.
    ~TExclusiveFileLock();
    TExclusiveFileLock(const TExclusiveFileLock&) = delete;
    TExclusiveFileLock& operator=(const TExclusiveFileLock&) = delete;

    const std::string& Path() const { return path_; }

private:
    TExclusiveFileLock(std::string path, UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
    void WriteOwner(const std::string& note);

    std::string path_;
    UniqueFd fd_;
};

}  // namespace stilbrook
