/*
 * Takes a shared or exclusive flock() in the constructor and blocks until it is granted.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"

namespace stilbrook {

FileLock::FileLock(const std::string& lockFilePath, Mode mode)
    : fd_(::open(lockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (!fd_.Valid()) {
        throw EInOutError(FileErrorMessage("Cannot open", lockFilePath, errno));
    }
    int operation = mode == Mode::Shared ? LOCK_SH : LOCK_EX;
    int result = 0;
    // A signal can interrupt the wait with EINTR; the lock is then asked for again instead of the
    // interruption being reported as a failure.
    do {
        result = ::flock(fd_.Get(), operation);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throw EInOutError(FileErrorMessage("Cannot lock", lockFilePath, errno));
    }
}

}  // namespace stilbrook
