#pragma once

#include <string>

#include "parsing/DateFormatParser.h"

namespace stilbrook {

/// The SQL Server variant: shows layouts under SQL Server's names ("hh" for
/// the 24-hour clock, "n" for fraction digits) and reduces values to the
/// numeric, English, zone-free text SQL Server reads. Created by name.
class TMsSqlDateFormatParser : public TDateFormatParser {
public:
    TMsSqlDateFormatParser() = default;
    explicit TMsSqlDateFormatParser(const TLocaleInfo& locale) : TDateFormatParser(locale) {}

    void InitFormats() override;
    void NormalizeValue() override;
    std::string TranslateFormatName(const std::string& name) const override;

private:
    void TranslateLocaleMonths();
    void TranslateLocaleAmPm();
    void StripZone();
    void StripWeekday();
};

}  // namespace stilbrook
