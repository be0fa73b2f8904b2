/*
 * Move-only holder of one descriptor that closes it on destruction, on Close or when another is
 * moved in; -1 marks the empty state, so a moved-from object closes nothing.
 */
#pragma once

#include <unistd.h>

namespace stilbrook::mongoserver {

/// Owns a file descriptor (socket, signalfd) and closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Without this test, moving an object into itself would close the descriptor it should
        // keep.
        if (this != &other) {
            Close();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

}  // namespace stilbrook::mongoserver
