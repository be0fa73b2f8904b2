/*
 * Reduces a date value to simpler text in steps chosen by markers in the current layout's name.
 * InitFormats collects the catalogue layouts that need such work, and NormalizeValue does it for
 * one value. The steps pass their result on through currentValue_ and read currentFormat_, so both
 * must be set before the call. Two caches remember the layouts whose values have shown locale
 * words.
 */
#include "parsing/MsSqlDateFormatParser.h"

#include "parsing/DateLayoutCatalogue.h"
#include "parsing/Regex.h"
#include "parsing/RegexMatch.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

constexpr std::string_view kIsoDateOpening = "ISODate(\"";
constexpr std::string_view kIsoDateClosing = "\")";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Upper-casing finds "mon", "Mon" and "MONTH" alike; the other markers are matched in the case
// written here.
bool HasMonthWord(std::string_view layout) { return Contains(UpperCase(std::string(layout)), "MON"); }

bool HasZone(std::string_view layout) {
    return Contains(layout, "TZR") || Contains(layout, "ISODate");
}

// SQL Server reads neither locale words, nor zones, nor weekdays.
bool NeedsNormalizing(std::string_view layout) {
    return HasMonthWord(layout) || Contains(layout, "AM") || HasZone(layout) ||
           Contains(layout, "dy");
}

// Compiled on the first call and shared from then on. The $ ties the match to the end of the
// value, so "GMT+1" matches from the plus sign.
const TRegex& TrailingOffset() {
    static const TRegex offset(R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)");
    return offset;
}

std::string KeepIsoDateInner(const std::string& value) {
    const std::size_t opening = value.find(kIsoDateOpening);
    if (opening == std::string::npos) {
        return value;
    }
    const std::size_t start = opening + kIsoDateOpening.size();
    // Without a closing mark everything after the opening is kept. The search begins at `start`
    // because the text before it is dropped anyway.
    const std::size_t end = value.find(kIsoDateClosing, start);
    return value.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

void TMsSqlDateFormatParser::InitFormats() {
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        if (NeedsNormalizing(catalogue.Layout(i).Name)) {
            convertFormats_.push_back(catalogue.Layout(i).Name);
        }
    }
}

// The order matters: the ISODate wrapper goes before the zone, since its closing mark would keep
// an offset from standing at the end of the value. With month, zone and "dy," in the layout, "Thu,
// 04 Mar 2021 05:06:07 GMT" becomes "thu, 04 3 2021 05:06:07 gmt", then loses " gmt", then "thu,
// ".
void TMsSqlDateFormatParser::NormalizeValue() {
    if (HasMonthWord(currentFormat_)) {
        TranslateLocaleMonths();
        currentValue_ = Translator().ReplaceMonthNamesByNumbers(currentValue_);
    }
    if (Contains(currentFormat_, "AM")) {
        TranslateLocaleAmPm();
    }
    if (Contains(currentFormat_, "ISODate")) {
        currentValue_ = KeepIsoDateInner(currentValue_);
    }
    if (HasZone(currentFormat_)) {
        StripZone();
    }
    if (Contains(currentFormat_, "dy")) {
        StripWeekday();
    }
}

std::string TMsSqlDateFormatParser::TranslateFormatName(const std::string& name) const {
    // "hh24:mi:ss.fff" is shown as "hh:mi:ss.nnn".
    return ReplaceAll(ReplaceAll(name, "hh24", "hh"), "f", "n");
}

// Once a layout's values showed locale month names, later values of that
// layout are translated without looking again.
void TMsSqlDateFormatParser::TranslateLocaleMonths() {
    if (!monthFormatCache_.contains(currentFormat_)) {
        if (!Translator().ContainsLocaleMonth(currentValue_)) {
            return;
        }
        monthFormatCache_.insert(currentFormat_);
    }
    currentValue_ = Translator().TranslateMonthNames(currentValue_);
}

void TMsSqlDateFormatParser::TranslateLocaleAmPm() {
    if (!amPmFormatCache_.contains(currentFormat_)) {
        if (!Translator().ContainsLocaleAmPm(currentValue_)) {
            return;
        }
        amPmFormatCache_.insert(currentFormat_);
    }
    currentValue_ = Translator().TranslateAmPm(currentValue_);
}

void TMsSqlDateFormatParser::StripZone() {
    // Match throws when the room is smaller than the expression's group count, so the size is
    // taken from the expression itself.
    TRegexMatch match(TrailingOffset().CaptureCount());
    if (TrailingOffset().Match(currentValue_, match)) {
        // Group 0 is the whole match and reaches to the end of the value, so erasing from its
        // start removes just the offset.
        currentValue_.erase(match.GroupStart(0));
    }
    // The month step may have lower-cased the value, so the zone name is searched in an
    // upper-cased copy. Its position is then used on the value itself, which requires both to have
    // the same length.
    const std::string upper = UpperCase(currentValue_);
    // npos is the largest size_t, so the minimum is the position of whichever name occurs, and
    // npos only when neither does.
    const std::size_t zone = std::min(upper.rfind("GMT"), upper.rfind("UTC"));
    if (zone != std::string::npos) {
        currentValue_.erase(zone);
    }
    currentValue_ = Trim(currentValue_);
}

void TMsSqlDateFormatParser::StripWeekday() {
    // A layout with "dy," ends the weekday at the first comma, otherwise at the first space. A
    // value without that character stays as it is.
    const bool comma = Contains(currentFormat_, "dy,");
    const std::size_t cut = currentValue_.find(comma ? ',' : ' ');
    if (cut != std::string::npos) {
        currentValue_ = Trim(std::string_view(currentValue_).substr(cut + 1));
    }
}

}  // namespace stilbrook
