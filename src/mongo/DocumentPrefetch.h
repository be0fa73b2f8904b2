#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "mongo/BsonView.h"

namespace stilbrook {

/// Runs a stream of documents on a thread of its own, a few batches ahead of
/// its reader, so that making the documents (reading a source's rows and
/// typing them) overlaps with what the reader does with them. A batch is
/// one buffer of documents' BSON bytes, read in place. What the stream
/// raises reaches the reader in the stream's place. Holds at most `depth`
/// batches of about `batchBytes`, whatever the stream's length.
class TDocumentPrefetch {
public:
    /// Appends the stream's next document's BSON bytes to the argument;
    /// false at its end.
    using TAppend = std::function<bool(std::string&)>;

    explicit TDocumentPrefetch(TAppend append, std::size_t batchBytes = 1 << 20, std::size_t depth = 3);
    /// Stops the thread once the stream's current document is made.
    ~TDocumentPrefetch();
    TDocumentPrefetch(const TDocumentPrefetch&) = delete;
    TDocumentPrefetch& operator=(const TDocumentPrefetch&) = delete;

    /// The stream's next document, valid until the next call; false at its
    /// end. Raises what the stream raised, where it raised it.
    bool Next(TBsonView& document);

private:
    void Run();

    TAppend append_;
    std::size_t batchBytes_;
    std::size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> ready_;
    bool ended_ = false;
    bool stopping_ = false;
    std::exception_ptr error_;
    /// The batch being read, and where its next document starts.
    std::string current_;
    std::size_t at_ = 0;
    /// Last: started once everything it uses is in place.
    std::thread thread_;
};

}  // namespace stilbrook
