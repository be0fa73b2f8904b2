#pragma once

#include <optional>
#include <string>

namespace stilbrook {

class TMongoClient;

/// Where the runs of a nightly job keep how far they read: one document per
/// item in the "stilbrook.state" collection of the target database, so that
/// whichever machine runs the job next goes on where the last run stopped.
class TLoadState {
public:
    static constexpr const char* kCollection = "stilbrook.state";

    /// What a run recorded for an item.
    struct TMark {
        std::string Column;
        /// "rowversion", "datetime" or "integer".
        std::string Kind;
        std::string Value;
    };

    explicit TLoadState(TMongoClient& client) : client_(client) {}

    /// The mark recorded under `item`, none when no run recorded one.
    std::optional<TMark> Read(const std::string& item);
    /// Records `mark` under `item`, with the time, the host and a description
    /// of the source; raises when the server refuses it.
    void Write(const std::string& item, const std::string& source, const TMark& mark);

private:
    TMongoClient& client_;
};

}  // namespace stilbrook
