#include "engine/ItemCounts.h"

#include <algorithm>

namespace stilbrook {

namespace {

std::string Rows(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

}  // namespace

std::string TItemCounts::Text() const {
    std::string text = Rows(Read) + " read, " + std::to_string(Written) + " written";
    if (Merged) {
        text += " (" + std::to_string(Inserted) + " inserted, " + std::to_string(Updated) + " updated, " +
                std::to_string(Unchanged) + " unchanged)";
    }
    text += ", " + std::to_string(Rejected) + " rejected";
    if (Skipped > 0) text += ", " + std::to_string(Skipped) + " skipped";
    if (Deleted >= 0) text += ", " + std::to_string(Deleted) + " deleted";
    return text;
}

std::string TItemCounts::VerificationLine() const {
    if (Balanced()) return "Verified: " + Text();
    std::int64_t missing = Unaccounted();
    std::string difference = missing > 0
                                 ? Rows(missing) + " neither written nor rejected"
                                 : Rows(-missing) + " more written and rejected than read";
    return "NOT VERIFIED: " + Text() + "; " + difference;
}

std::string TItemCounts::FailureLine() const {
    std::string text = "Item failed after " + Text();
    std::int64_t unknown = std::min(Unacknowledged, Unaccounted());
    if (unknown > 0) {
        text += ", " + std::to_string(unknown) + " sent, not acknowledged: MongoDB may hold some of them";
    }
    std::int64_t notStored = Unaccounted() - std::max<std::int64_t>(unknown, 0);
    if (notStored > 0) text += (unknown > 0 ? "; " : ", ") + std::to_string(notStored) + " not stored";
    return text;
}

}  // namespace stilbrook
