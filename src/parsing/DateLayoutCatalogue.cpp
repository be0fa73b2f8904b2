/*
 * Holds the ordered list of layout names and, on first use, builds and compiles all of them into
 * two parallel vectors plus an index by name. Order settles ambiguity: "03/04/2020" is read as 4
 * March because "mm/dd/yyyy" stands before "dd/mm/yyyy", while "25/04/2020" fails the month and
 * falls to the latter. Inserting or moving a name can thus change how existing texts are detected.
 */
#include "parsing/DateLayoutCatalogue.h"

#include <algorithm>
#include <array>

#include "parsing/DateLayoutBuilder.h"

namespace stilbrook {

namespace {

// Detection takes the first layout that matches, so the order is part of
// the behaviour.
constexpr std::array<std::string_view, 85> kLayoutNames = {
    "dd/mon/yyyy:hh24:mi:ss TZR", "mon dd yyyy hh:miAM", "mm/dd/yyyy", "yyyy.mm.dd",
    "dd/mm/yyyy", "dd.mm.yyyy", "dd-mm-yyyy", "dd mon yyyy", "mon dd, yyyy", "hh24:mi:ss",

    "mon dd yyyy hh:mi:ss:fffAM", "mm-dd-yyyy", "yyyy/mm/dd", "yyyymmdd", "yyyymmddhh24miss",
    "dd mon yyyy hh24:mi:ss:fff", "hh24:mi:ss:fff", "hh24:mi:ss AM", "yyyy-mm-dd hh24:mi:ss",
    "yyyy-mm-dd hh24:mi",

    "yyyymmdd hh24:mi:ss", "yyyy-mm-dd hh24:mi:ss.f", "yyyy-mm-dd hh24:mi:ss.ff",
    "yyyy-mm-dd hh24:mi:ss.fff", "yyyy-mm-ddThh24:mi:ss.fff", "yyyy.mm.dd hh24:mi:ss.fff",
    "yyyy mm dd hh24:mi:ss", "mm/dd/yy", "yy.mm.dd", "dd/mm/yy",

    "dd.mm.yy", "dd-mm-yy", "dd mon yy", "mon dd, yy", "mm-dd-yy", "yy/mm/dd", "yymmdd", "yyyymm",
    "yyyy-mm", "mm/dd/yy hh:mi:ss AM",

    "yyyy-mm-dd", "dd/mm/yyyy hh24:mi:ss", "mm.dd.yyyy hh24.mi.ss", "yyyy/mm/dd hh24:mi",
    "dd/mm/yyyy hh24:mi", "dd-mon-yy", "yyyy/mm/dd AM hh:mi:ss", "yyyy-mm-dd AM hh:mi:ss",
    "yyyy-mm-dd-hh24.mi.ss.ffffff", "yyyy-mm-dd hh24:mi:ss.ffffff",

    "yyyy-mm-dd hh24:mi:ss.fffffff", "yyyy-mm-dd hh24:mi:ss.fffffffff",
    "yyyy-mm-dd hh24:mi:ss.fffffff TZR", "yyyy-mm-dd hh24:mi:ss.ffffffTZR", "dy, dd mon yyyy",
    "dy, dd mon yyyy hh24:mi:ss TZR", "dy mon dd yyyy hh24:mi:ss GMTTZR",
    "dy mon dd hh24:mi:ss TZR yyyy", "ISODate", "yyyy-mm-dd hh24:mi:ssTZR",

    "yyyy-mm-dd hh24:mi:ssZ", "yyyy-mm-ddThh24:mi:ssZ", "yyyy-mm-ddThh24:mi:ss.fffZ",
    "yyyy-mm-ddThh24:mi:ss.ffffffZ", "yyyy-mm-ddThh24:mi:ss.ffffff", "yyyy-mm-ddThh24:mi:ss",
    "yyyy-mm-ddThh24:mi:ssTZR", "yyyy-mm-ddThh24:mi:ss.fffTZR", "dd.mm.yyyy.",
    "dd.mm.yyyy. hh24:mi:ss",

    "dd.mm.yyyy hh24:mi:ss", "yyyy/mm/dd hh24:mi:ss", "mm/dd/yy hh24:mi:ss", "dd-mm-yy hh24:mi",
    "mm/dd/yyyy hh:mi:ss AM", "dd/mm/yyyy hh:mi:ss AM", "mm/dd/yy hh:mi AM", "dd/mm/yyyy hh24.mi",
    "yyyy_mm_dd_hh24:mi:ss", "yyyy_mm_dd hh24:mi:ss",

    "yyyy_mm_dd hh24_mi_ss", "yyyy:mm:dd", "yyyy:mm:dd hh24:mi:ss", "yyyy:mm:dd hh24:mi:ssTZR",
    "yyyy-mm-dd hh24:mi:ss UTC",
};

}  // namespace

// If building a layout raises, the static stays unconstructed and the next call tries again from
// the start.
const TDateLayoutCatalogue& TDateLayoutCatalogue::Instance() {
    // Function-local: compiled on first use, thread-safe by the language.
    static const TDateLayoutCatalogue catalogue;
    return catalogue;
}

TDateLayoutCatalogue::TDateLayoutCatalogue() {
    layouts_.reserve(kLayoutNames.size());
    regexes_.reserve(kLayoutNames.size());
    for (std::string_view name : kLayoutNames) {
        // Layout and regex are appended in the same pass, so one index serves both vectors. A name
        // the builder cannot split raises here, which makes the whole catalogue unavailable, not
        // just that layout.
        layouts_.push_back(TDateLayoutBuilder::Build(name));
        regexes_.emplace_back(layouts_.back().Expression);
        // The largest count over all expressions lets a detector or parser size its match room
        // once and reuse it for every layout.
        maxCaptureCount_ = std::max(maxCaptureCount_, regexes_.back().CaptureCount());
        indexByName_.emplace(std::string(name), layouts_.size() - 1);
    }
}

std::size_t TDateLayoutCatalogue::IndexOf(std::string_view name) const {
    // The transparent hash and comparison allow a search by string_view without building a string.
    // Callers must test for npos before using the result, since Layout and Regex do not check the
    // index.
    const auto found = indexByName_.find(name);
    return found == indexByName_.end() ? npos : found->second;
}

}  // namespace stilbrook
