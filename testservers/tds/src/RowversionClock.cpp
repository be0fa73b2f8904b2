#include "RowversionClock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace stilbrook::tds {

namespace fs = std::filesystem;

namespace {
// The file holds the last value in decimal, fixed width, so each save
// overwrites it in place: "00000000000000002001\n".
constexpr size_t kWidth = 20;
}  // namespace

std::string RowversionClock::Bytes(int64_t value) {
    std::string out(8, '\0');
    auto u = static_cast<uint64_t>(value);
    for (int i = 7; i >= 0; --i, u >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(u & 0xFF);
    return out;
}

int64_t RowversionClock::FromBytes(std::string_view bytes) {
    if (bytes.size() > 8) bytes = bytes.substr(bytes.size() - 8);
    uint64_t u = 0;
    for (char c : bytes) u = (u << 8) | static_cast<unsigned char>(c);
    return static_cast<int64_t>(u);
}

std::shared_ptr<RowversionClock> RowversionClock::Of(const fs::path& folder) {
    static std::mutex registryMutex;
    static std::map<std::string, std::shared_ptr<RowversionClock>> registry;
    std::error_code ec;
    fs::path key = fs::weakly_canonical(fs::absolute(folder), ec);
    if (ec) key = fs::absolute(folder);
    std::lock_guard lock(registryMutex);
    auto& clock = registry[key.string()];
    if (!clock) clock = std::make_shared<RowversionClock>(key / kFileName);
    return clock;
}

RowversionClock::RowversionClock(fs::path file) : file_(std::move(file)) {
    fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) throw std::runtime_error("cannot open " + file_.string() + ": " + std::strerror(errno));
    char text[kWidth + 2] = {0};
    ssize_t n = ::pread(fd_, text, kWidth + 1, 0);
    if (n > 0) {
        long long saved = std::strtoll(text, nullptr, 10);
        if (saved > last_) last_ = saved;
    }
}

RowversionClock::~RowversionClock() {
    if (fd_ >= 0) ::close(fd_);
}

bool RowversionClock::NeedsTableScan() const {
    std::lock_guard lock(mutex_);
    return !scanned_;
}

void RowversionClock::RaiseTo(int64_t storedMaximum) {
    std::lock_guard lock(mutex_);
    scanned_ = true;
    if (storedMaximum <= last_) return;
    Save(storedMaximum);
    last_ = storedMaximum;
}

void RowversionClock::Save(int64_t value) {
    char text[kWidth + 2];
    std::snprintf(text, sizeof text, "%0*lld\n", static_cast<int>(kWidth), static_cast<long long>(value));
    if (::pwrite(fd_, text, kWidth + 1, 0) != static_cast<ssize_t>(kWidth + 1))
        throw std::runtime_error("cannot save the rowversion counter in " + file_.string() + ": " + std::strerror(errno));
}

int64_t RowversionClock::Next(const void* holder) {
    std::lock_guard lock(mutex_);
    int64_t value = last_ + 1;
    Save(value);
    last_ = value;
    open_.try_emplace(holder, value);
    return value;
}

void RowversionClock::Release(const void* holder) {
    std::lock_guard lock(mutex_);
    open_.erase(holder);
}

int64_t RowversionClock::Last() const {
    std::lock_guard lock(mutex_);
    return last_;
}

int64_t RowversionClock::MinActive() const {
    std::lock_guard lock(mutex_);
    int64_t lowest = last_ + 1;
    for (const auto& [holder, first] : open_) lowest = std::min(lowest, first);
    return lowest;
}

}  // namespace stilbrook::tds
