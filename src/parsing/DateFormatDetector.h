#pragma once

#include <string>
#include <string_view>

#include "parsing/RegexMatch.h"

namespace stilbrook {

/// Names the layout a date text follows: the first catalogue layout whose
/// expression matches, else one of the spreadsheet-number kinds, else
/// "Cannot Detect". One detector serves one thread at a time.
class TDateFormatDetector {
public:
    static constexpr std::string_view kCannotDetect = "Cannot Detect";
    static constexpr std::string_view kExcelDateTime = "Excel DateTime";
    static constexpr std::string_view kExcelDate = "Excel Date";
    static constexpr std::string_view kExcelTime = "Excel Time";

    TDateFormatDetector();

    std::string Detect(std::string_view value);

private:
    std::string_view DetectLayout(std::string_view value);
    std::string_view DetectSpreadsheetNumber(std::string_view value);

    TRegexMatch match_;
    std::string work_;
};

}  // namespace stilbrook
