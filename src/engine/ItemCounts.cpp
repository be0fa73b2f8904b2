#include "engine/ItemCounts.h"

namespace stilbrook {

namespace {

std::string Rows(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " row" : " rows");
}

}  // namespace

std::string TItemCounts::Text() const {
    std::string text = Rows(Read) + " read, " + std::to_string(Written) + " written, " +
                       std::to_string(Rejected) + " rejected";
    if (Skipped > 0) text += ", " + std::to_string(Skipped) + " skipped";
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
    if (Unaccounted() > 0) text += ", " + std::to_string(Unaccounted()) + " not stored";
    return text;
}

}  // namespace stilbrook
