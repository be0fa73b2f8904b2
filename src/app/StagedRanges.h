#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace stilbrook {

class TConvertSession;
class TMongoWriter;

/// The one collection that the ranges of a "Replace" loaded side by side
/// fill: it is made before the first range starts and put in place once
/// every range has verified and it holds the documents they wrote, so that
/// readers of the collection see the old documents or all the new ones.
/// For the whole load it holds a claim of the collection of its own, which
/// keeps out any other run of the whole collection; the ranges hold their
/// claims beside it.
///
/// It works through a session of its own, over servers of its own, and is
/// used from one thread.
class TStagedRanges {
public:
    /// Item `item` of `session`.
    TStagedRanges(std::unique_ptr<TConvertSession> session, int item);
    ~TStagedRanges();
    TStagedRanges(const TStagedRanges&) = delete;
    TStagedRanges& operator=(const TStagedRanges&) = delete;

    /// Claims the collection and makes the staging collection; answers
    /// where the ranges write: the staging collection, or the collection
    /// itself where it cannot be replaced in one step (it is emptied now).
    /// Raises when the collection is busy or cannot be prepared.
    std::string Start();
    /// Renews the claim when due, while the ranges load.
    void KeepClaim();
    /// Every range has ended: `verified` when each did and none was
    /// stopped, `written` the documents they wrote together. Puts the
    /// staging collection in place when it holds exactly those, else drops
    /// it and leaves the collection as it was; says how it went through
    /// `report` and answers whether the load went in place.
    bool Settle(bool verified, std::int64_t written, const std::function<void(const std::string&)>& report);

    int Item() const { return item_; }
    const std::string& Collection() const { return collection_; }

private:
    std::unique_ptr<TConvertSession> session_;
    int item_;
    std::string collection_;
    TMongoWriter* writer_ = nullptr;
};

}  // namespace stilbrook
