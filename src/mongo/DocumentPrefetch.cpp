/*
 * Makes batches of documents on a background thread and hands them out one at a time. Run fills a
 * batch without the lock, then waits for room in `ready_`; Next takes a batch from there and walks
 * through it by the length each document starts with. The mutex guards the queue and the flags,
 * while `current_` and `at_` belong to the reader alone.
 */
#include "mongo/DocumentPrefetch.h"

#include <cstdint>
#include <utility>

namespace stilbrook {

TDocumentPrefetch::TDocumentPrefetch(TAppend append, std::size_t batchBytes, std::size_t depth)
    : append_(std::move(append)), batchBytes_(batchBytes), depth_(depth), thread_([this] { Run(); }) {}

TDocumentPrefetch::~TDocumentPrefetch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TDocumentPrefetch::Run() {
    try {
        while (true) {
            std::string batch;
            // The last document may overrun the batch size; the extra quarter often spares a
            // reallocation.
            batch.reserve(batchBytes_ + batchBytes_ / 4);
            bool more = true;
            while (batch.size() < batchBytes_ && (more = append_(batch))) {
            }
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || ready_.size() < depth_; });
            if (stopping_) return;
            // Next reads a length as soon as it has a batch, so an empty one must not be queued.
            if (!batch.empty()) ready_.push_back(std::move(batch));
            ended_ = !more;
            changed_.notify_all();
            if (ended_) return;
        }
    } catch (...) {
        // An exception leaving the thread's function would end the program.
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = std::current_exception();
        ended_ = true;
        changed_.notify_all();
    }
}

bool TDocumentPrefetch::Next(TBsonView& document) {
    if (at_ >= current_.size()) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
        // Queued batches are handed out before the end or the error is reported.
        if (ready_.empty()) {
            if (error_) std::rethrow_exception(error_);
            return false;
        }
        current_ = std::move(ready_.front());
        ready_.pop_front();
        at_ = 0;
        changed_.notify_all();
    }
    // Each document starts with its length, little-endian.
    const auto* data = reinterpret_cast<const std::uint8_t*>(current_.data()) + at_;
    std::size_t size = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    document = {data, size};
    at_ += size;
    return true;
}

}  // namespace stilbrook
