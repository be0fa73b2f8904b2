#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace stilbrook {

class TConvertSession;

/// The first rows of one of a session's items (its first unless told)
/// typed as the run would store them, made by the run's own preview ("preview=N"): the writer shows each
/// document and nothing reaches the target (no drop, lock, lease, index,
/// state or document). The session is left as it was found: not previewing,
/// with no receiver of documents.
class TDocumentPreview {
public:
    /// What one preview found.
    struct TResult {
        /// The item previewed, as "<source> into <collection>".
        std::string Item;
        /// What the run would do to the collection (its load summary).
        std::string Fate;
        /// Each document's shell JSON, in row order.
        std::vector<std::string> Documents;
        /// The run's line on the rows read, shown and rejected.
        std::string Check;
        /// Why there is no preview; empty when there is one.
        std::string Failure;
        /// The session's items; only one is previewed.
        int ItemCount = 0;
    };

    explicit TDocumentPreview(TConvertSession& session) : session_(session) {}

    /// Lets window events through while rows are read (the convert page's pump).
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    /// Previews the first `rows` rows of item `item`. A failure (a server
    /// gone, a query refused) is in the result, never raised.
    TResult Run(std::int64_t rows, int item = 0);

private:
    void RunPreview(std::int64_t rows, int item, TResult& result);
    void DescribeItem(TResult& result) const;

    TConvertSession& session_;
    std::function<void()> pump_;
};

}  // namespace stilbrook
