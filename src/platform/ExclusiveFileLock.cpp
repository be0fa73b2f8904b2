#include "platform/ExclusiveFileLock.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/FileIo.h"

namespace stilbrook {

namespace {

/// A taker that was refused may look before the holder has written its pid;
/// the holder writes right after locking, so a short wait finds it.
constexpr int kHolderReadAttempts = 50;
constexpr auto kHolderReadPause = std::chrono::milliseconds(10);

/// The leading number of the file's text; 0 without one.
long ReadPid(int fd) {
    char text[32] = {};
    ssize_t size = ::pread(fd, text, sizeof text - 1, 0);
    long pid = 0;
    for (ssize_t i = 0; i < size && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        pid = pid * 10 + (text[i] - '0');
    }
    return pid;
}

}  // namespace

std::unique_ptr<TExclusiveFileLock> TExclusiveFileLock::TryTake(const std::string& path,
                                                                 const std::string& note) {
    // Close-on-exec: a program this one starts must not keep the lock alive.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd.Valid()) throw EInOutError(FileErrorMessage("Cannot open", path, errno));
    int result = 0;
    do {
        result = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno == EWOULDBLOCK) return nullptr;
    if (result != 0) throw EInOutError(FileErrorMessage("Cannot lock", path, errno));
    std::unique_ptr<TExclusiveFileLock> lock(new TExclusiveFileLock(path, std::move(fd)));
    lock->WriteOwner(note);
    return lock;
}

void TExclusiveFileLock::WriteOwner(const std::string& note) {
    std::string text = std::to_string(::getpid()) + "\n" + note + "\n";
    if (::ftruncate(fd_.Get(), 0) != 0 ||
        ::pwrite(fd_.Get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
        throw EInOutError(FileErrorMessage("Cannot write", path_, errno));
    }
}

long TExclusiveFileLock::Holder(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return 0;
    for (int attempt = 1; attempt < kHolderReadAttempts; ++attempt) {
        if (long pid = ReadPid(fd.Get())) return pid;
        std::this_thread::sleep_for(kHolderReadPause);
    }
    return ReadPid(fd.Get());
}

TExclusiveFileLock::~TExclusiveFileLock() {
    // Emptied while still held, so the file never names a process that let
    // go; should that fail, only a stale name stays, never a stale lock.
    if (fd_.Valid()) {
        [[maybe_unused]] int emptied = ::ftruncate(fd_.Get(), 0);
    }
}

}  // namespace stilbrook
