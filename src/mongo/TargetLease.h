#pragma once

#include <chrono>
#include <string>

#include "mongo/TargetLock.h"

namespace stilbrook {

class TMongoClient;

/// A run's claim on a collection, kept in the target database itself, so
/// that runs of other users and machines see it: one document per collection
/// in "stilbrook.locks", naming who holds it (host, user, process, since
/// when) and until when. It is taken atomically (an upsert that only an
/// expired claim or our own lets through), renewed while the run goes on,
/// and deleted when the run lets the collection go; a killed run's claim
/// expires on its own, so it blocks the next run for at most its length.
///
/// Times are the machines' clocks: runs on machines whose clocks differ by
/// more than the length may misjudge an expiry.
class TTargetLease {
public:
    static constexpr const char* kCollection = "stilbrook.locks";

    /// Takes the lease of `collection` for `length`; raises ETargetBusy
    /// naming who holds it when another run does.
    TTargetLease(TMongoClient& client, const TLoadTarget& target, std::chrono::seconds length);
    TTargetLease(const TTargetLease&) = delete;
    TTargetLease& operator=(const TTargetLease&) = delete;

    /// Whether a third of the length has passed since the last renewal.
    bool RenewalDue() const { return std::chrono::steady_clock::now() >= renewAt_; }
    /// Extends the lease; raises ETargetBusy when it expired and another run
    /// took it meanwhile.
    void Renew(TMongoClient& client);
    /// Deletes the lease; a failure is logged: the lease then expires.
    void Release(TMongoClient& client) noexcept;

    const TLoadTarget& Target() const { return target_; }

private:
    /// One upsert of the lease document; false when another run holds it.
    bool TryTake(TMongoClient& client);
    std::string Holder(TMongoClient& client) const;
    /// Who holds a live claim of the other kind on the collection (the whole
    /// of it, for a share; any share, for the whole); empty when nobody.
    std::string OtherKindHolder(TMongoClient& client) const;

    TLoadTarget target_;
    std::chrono::seconds length_;
    /// Tells this claim from every other.
    std::string token_;
    std::chrono::steady_clock::time_point renewAt_;
};

}  // namespace stilbrook
