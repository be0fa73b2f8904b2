/*
 * Moves and closes a file descriptor so that one object at a time owns it, with -1 standing for
 * none.
 */
#include "platform/UniqueFd.h"

#include <unistd.h>

namespace stilbrook {

UniqueFd::~UniqueFd() { Close(); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Without this test, moving an object onto itself would close its own descriptor.
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int UniqueFd::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

bool UniqueFd::Close() {
    if (fd_ < 0) {
        return true;
    }
    // Ownership is given up before the close, so even after a failure the destructor does not
    // close the same number again.
    int fd = Release();
    return ::close(fd) == 0;
}

}  // namespace stilbrook
