#pragma once

#include <string>

#include "platform/UniqueFd.h"

namespace stilbrook {

/// An flock() lock on a lock file, held for the object's lifetime. Separate
/// objects lock independently even within one process.
class FileLock {
public:
    enum class Mode { Shared, Exclusive };

    /// Opens (creating with mode 0600) `lockFilePath` and waits for the lock.
    /// Throws EInOutError when the lock file cannot be opened or locked.
    FileLock(const std::string& lockFilePath, Mode mode);

private:
    UniqueFd fd_;
};

}  // namespace stilbrook
