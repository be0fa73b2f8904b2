#pragma once

#include <memory>
#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

class TExclusiveFileLock;

/// Another run of this user is loading the collection.
class ETargetBusy : public EStilbrook {
public:
    explicit ETargetBusy(const std::string& message) : EStilbrook(message) {}
};

/// The collection a run loads: the server as the client names it
/// ("host:port"), the database and the collection.
struct TLoadTarget {
    std::string Server;
    std::string Database;
    std::string Collection;
    /// The server however it is spelled (TMongoClient::ServerIdentity);
    /// empty: the lower-cased `Server` stands for it.
    std::string Identity;
    /// The part of the collection's load that a process of a job shares with
    /// the job's other processes ("job night, range 2 of 4"); empty for the
    /// whole of it.
    std::string Share;

    /// The same server, database, collection (their names case-sensitive,
    /// as MongoDB treats them) and share.
    bool SameAs(const TLoadTarget& other) const;
    /// What tells targets apart: the server's identity, the database, the
    /// collection and the share, joined by NUL, which none of them can hold.
    std::string Key() const;
    /// "Collection "<db>.<collection>" on <server>", and " (<share>)".
    std::string Describe() const;
    /// The "_id" of the target's lease: the collection, and " [<share>]".
    std::string LeaseId() const;
};

/// The per-user lock of one collection for the run that loads it, so that
/// two runs (a cron job still busy when its next start comes) never drop and
/// fill the same collection at once. It is an exclusive lock on
/// `locks/<SHA-256 of the target's key>.lock` in the user's data folder,
/// which the kernel lets go when the process ends however it ends.
class TTargetLock {
public:
    /// Takes the lock without waiting; raises ETargetBusy "Collection
    /// "<db>.<collection>" on <server> is being loaded by another run
    /// (process <pid>)" when another holds it, EInOutError when the lock file
    /// cannot be made.
    explicit TTargetLock(TLoadTarget target);
    ~TTargetLock();
    TTargetLock(const TTargetLock&) = delete;
    TTargetLock& operator=(const TTargetLock&) = delete;

    const TLoadTarget& Target() const { return target_; }
    /// The lock file of a target (its folder is created on demand).
    static std::string PathOf(const TLoadTarget& target);

private:
    TLoadTarget target_;
    std::unique_ptr<TExclusiveFileLock> lock_;
};

}  // namespace stilbrook
