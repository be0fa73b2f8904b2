/*
 * Tries the catalogue's layouts in turn on a cleaned-up copy of the text and, when none matches,
 * tests the untouched text for a spreadsheet number. The first hit wins, so the catalogue's order
 * settles texts that fit several layouts. Both stages use `match_` as scratch room, and its groups
 * are not read afterwards.
 */
#include "parsing/DateFormatDetector.h"

#include "parsing/DateLayoutCatalogue.h"
#include "parsing/Regex.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

struct TSpreadsheetNumbers {
    TRegex DateTime{R"(^(\d{1,5})\.(\d*)$)"};
    TRegex Date{R"(^(\d{1,5})$)"};
    TRegex Time{R"(^0\.(\d*)$)"};
};

const TSpreadsheetNumbers& SpreadsheetNumbers() {
    static const TSpreadsheetNumbers numbers;
    return numbers;
}

std::string_view StripEnclosing(std::string_view text, char quote) {
    // The size check keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.front() == quote && text.back() == quote) {
        return text.substr(1, text.size() - 2);
    }
    return text;
}

}  // namespace

TDateFormatDetector::TDateFormatDetector()
    : match_(TDateLayoutCatalogue::Instance().MaxCaptureCount()) {}

std::string TDateFormatDetector::Detect(std::string_view value) {
    std::string_view layout = DetectLayout(value);
    if (layout.empty()) {
        layout = DetectSpreadsheetNumber(value);
    }
    return std::string(layout);
}

std::string_view TDateFormatDetector::DetectLayout(std::string_view value) {
    // Upper case lets "t", "z", "gmt" and month words in any case match.
    work_ = UpperCase(Trim(value));
    // Double quotes come off first, then single ones inside them. The view points into `work_`,
    // which must stay unchanged until the loop ends.
    const std::string_view work = StripEnclosing(StripEnclosing(work_, '"'), '\'');
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        if (catalogue.Regex(i).Match(work, match_)) {
            // The name belongs to the process-wide catalogue, so the view outlives this call.
            return catalogue.Layout(i).Name;
        }
    }
    return {};
}

// Spreadsheet serial numbers are tested on the value exactly as given: a
// number with blanks around it is no serial number.
std::string_view TDateFormatDetector::DetectSpreadsheetNumber(std::string_view value) {
    const TSpreadsheetNumbers& numbers = SpreadsheetNumbers();
    if (numbers.DateTime.Match(value, match_)) {
        return kExcelDateTime;
    }
    if (numbers.Date.Match(value, match_)) {
        return kExcelDate;
    }
    if (numbers.Time.Match(value, match_)) {
        return kExcelTime;
    }
    return kCannotDetect;
}

}  // namespace stilbrook
