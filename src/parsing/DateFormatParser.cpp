/*
 * Reads a date text by matching it against a catalogue expression and handing each capture group,
 * with the token at the same position, to the field it fills; the fields are then encoded as one
 * date and time. Matching leaves its groups in `match_`, so ReadGroups has to follow a successful
 * match directly, with the same text. Detection is delegated to the detector, which has its own
 * match room. The name lists and the database hooks depend on Prepare, which runs once on first
 * use.
 */
#include "parsing/DateFormatParser.h"

#include "parsing/DigitsValue.h"

#include "parsing/DateLayout.h"
#include "parsing/DateLayoutCatalogue.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

// Used for a two-digit year when the layout captures no century.
constexpr int kDefaultCentury = 20;

// Fraction digits right-padded to nanoseconds: "5" is 500 ms, "123456" is
// 123.456 ms.
int FractionNanoseconds(std::string_view digits) {
    // Nine digits reach 999,999,999 at most, which fits an int; digits after the ninth are
    // ignored.
    int value = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        const char c = i < digits.size() ? digits[i] : '0';
        value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
    }
    return value;
}

bool ContainsUpper(std::string_view text, char first, char second) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        // Clearing bit 0x20 makes an ASCII lower-case letter upper case ('p' 0x70 becomes 'P'
        // 0x50), so `first` and `second` must be passed in upper case.
        if ((text[i] & ~0x20) == first && (text[i + 1] & ~0x20) == second) {
            return true;
        }
    }
    return false;
}

// What the groups of one match say, before they become a date.
struct TDateFields {
    // The defaults stand for whatever a layout leaves out: "10:15:00" under "hh24:mi:ss" becomes
    // 1900-01-01 10:15:00.
    int Century = kDefaultCentury;
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    std::string_view Fraction;
    std::string_view DayHalf;
    int OffsetHours = 0;
    int OffsetMinutes = 0;
    bool OffsetNegative = false;
};

void ApplyDateGroup(TDateToken token, std::string_view v, TDateFields& fields,
                    const TDateLocaleTranslator& translator) {
    switch (token) {
        case TDateToken::Year4: fields.Year = DigitsValue(v, 1900); break;
        case TDateToken::Century: fields.Century = DigitsValue(v, kDefaultCentury); break;
        case TDateToken::Year2: {
            // The -1 tells an unreadable group from a real "00". A century group has to come
            // before this one: "19990131" under "yyyymmdd" gives 19 * 100 + 99 = 1999, while "99"
            // without a century gives 2099.
            const int year = DigitsValue(v, -1);
            fields.Year = year < 0 ? 1900 : fields.Century * 100 + year;
            break;
        }
        case TDateToken::MonthDigits:
        case TDateToken::MonthDigits2: fields.Month = DigitsValue(v, 1); break;
        case TDateToken::MonthWord: fields.Month = translator.MonthNumber(v); break;
        case TDateToken::Day:
        case TDateToken::Day2: fields.Day = DigitsValue(v, 1); break;
        default: break;
    }
}

void ApplyTimeGroup(TDateToken token, std::string_view v, TDateFields& fields) {
    switch (token) {
        case TDateToken::Hour: fields.Hour = DigitsValue(v, 0); break;
        case TDateToken::Minute: fields.Minute = DigitsValue(v, 0); break;
        case TDateToken::Second: fields.Second = DigitsValue(v, 0); break;
        case TDateToken::Fraction:
        case TDateToken::Fraction3:
        case TDateToken::Fraction6:
        case TDateToken::Fraction7:
        case TDateToken::Fraction9: fields.Fraction = v; break;
        case TDateToken::DayHalf: fields.DayHalf = v; break;
        case TDateToken::OffsetHour: fields.OffsetHours = DigitsValue(v, 0); break;
        case TDateToken::OffsetMinute: fields.OffsetMinutes = DigitsValue(v, 0); break;
        default: break;
    }
}

// "PM" anywhere in the text moves a morning hour to the afternoon; "12" with
// an "AM" designator is midnight.
int DayHalfHour(const TDateLayout& layout, const TDateFields& fields, std::string_view value) {
    // 01:05 PM gives 13, while 12:05 PM and 13:05 PM keep their hour. The whole value is searched,
    // so this also works for layouts without a day-half group.
    if (ContainsUpper(value, 'P', 'M')) {
        return fields.Hour < 12 ? fields.Hour + 12 : fields.Hour;
    }
    if (layout.HasDayHalf && fields.Hour == 12 && ContainsUpper(fields.DayHalf, 'A', 'M')) {
        return 0;
    }
    return fields.Hour;
}

TDateParseResult Unmatched() { return TDateParseResult{}; }

}  // namespace

TDateFormatParser::TDateFormatParser() : TDateFormatParser(TLocaleInfo::FromUserLocale()) {}

TDateFormatParser::TDateFormatParser(const TLocaleInfo& locale)
    : translator_(locale), match_(TDateLayoutCatalogue::Instance().MaxCaptureCount()) {}

TDateFormatParser::~TDateFormatParser() = default;

std::string TDateFormatParser::DetectFormat(std::string_view value) {
    monthFormatCache_.clear();
    amPmFormatCache_.clear();
    return detector_.Detect(value);
}

std::string TDateFormatParser::DetectDisplayFormat(std::string_view value) {
    const std::string display = TranslateFormatName(DetectFormat(value));
    // The test runs on the translated name, so an override of TranslateFormatName must leave
    // "Cannot Detect" unchanged except for case, or the default layout is not offered.
    if (UpperCase(display) == "CANNOT DETECT") {
        return TranslateFormatName(std::string(kDefaultLayout));
    }
    return display;
}

TDateParseResult TDateFormatParser::ParseWithFormat(std::string_view value,
                                                    std::string_view layout) {
    return TryParseWithFormat(value, layout).value_or(Unmatched());
}

std::optional<TDateParseResult> TDateFormatParser::TryParseWithFormat(std::string_view value,
                                                                     std::string_view layout) {
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    const std::size_t index = catalogue.IndexOf(layout);
    // The index is checked first because the catalogue does not check its range. "Cannot Detect"
    // and the "Excel ..." kinds are not catalogue names and end here too. The text is matched as
    // given, without the trimming, upper-casing and quote removal that detection does.
    if (index == TDateLayoutCatalogue::npos || !catalogue.Regex(index).Match(value, match_)) {
        return std::nullopt;
    }
    return ReadGroups(catalogue.Layout(index), value);
}

TDateParseResult TDateFormatParser::ReadGroups(const TDateLayout& layout,
                                               std::string_view value) const {
    TDateFields fields;
    for (std::size_t i = 0; i < layout.Tokens.size(); ++i) {
        // Group 0 is the whole match, so token i belongs to group i + 1.
        const int group = static_cast<int>(i) + 1;
        // An optional group may take no part in the match, as the minutes of the offset "+02"; its
        // field then keeps the default.
        if (!match_.HasGroup(group)) {
            continue;
        }
        const std::string_view v = TrimView(match_.Group(group));
        ApplyDateGroup(layout.Tokens[i], v, fields, translator_);
        ApplyTimeGroup(layout.Tokens[i], v, fields);
        if (layout.Tokens[i] == TDateToken::OffsetHour) {
            // The sign stands outside the captured hour, so it is read from the character just
            // before the group. This index fits only the text that was matched.
            const std::size_t start = match_.GroupStart(group);
            fields.OffsetNegative = start > 0 && value[start - 1] == '-';
        }
    }
    TDateParseResult result;
    result.Value =
        TDateTimeValue::Encode(fields.Year, fields.Month, fields.Day, DayHalfHour(layout, fields, value),
                               fields.Minute, fields.Second, FractionNanoseconds(fields.Fraction));
    // The value stays the clock time as written; the offset is reported beside it and not applied.
    // A layout ending in "Z" has no offset group and so reports an offset of 0.
    result.HasOffset = layout.StatesZone;
    const int offset = fields.OffsetHours * 60 + fields.OffsetMinutes;
    // The sign covers hours and minutes together: "-05:30" gives -(5 * 60 + 30) = -330.
    result.OffsetMinutes = fields.OffsetNegative ? -offset : offset;
    return result;
}

const std::vector<std::string>& TDateFormatParser::FormatNames() {
    Prepare();
    return formatNames_;
}

std::string TDateFormatParser::FormatOfDisplayName(const std::string& displayName) {
    Prepare();
    const auto found = formatByDisplayName_.find(displayName);
    return found == formatByDisplayName_.end() ? std::string() : found->second;
}

std::string TDateFormatParser::ExpressionOf(std::string_view layout) const {
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    const std::size_t index = catalogue.IndexOf(layout);
    return index == TDateLayoutCatalogue::npos ? std::string() : catalogue.Layout(index).Expression;
}

std::string TDateFormatParser::NormalizeText(std::string_view value, std::string_view layout) {
    Prepare();
    // The hooks take no arguments and work on these two members. Conversion runs second and sees
    // the normalised text; with the base class's empty hooks the text comes back unchanged.
    currentFormat_ = layout;
    currentValue_ = value;
    NormalizeValue();
    ConvertValue();
    return currentValue_;
}

const std::vector<std::string>& TDateFormatParser::ConvertFormats() {
    Prepare();
    return convertFormats_;
}

void TDateFormatParser::Prepare() {
    if (prepared_) {
        return;
    }
    // Set before InitFormats, so that an override calling a method that prepares does not start
    // over without end.
    prepared_ = true;
    InitFormats();
    const TDateLayoutCatalogue& catalogue = TDateLayoutCatalogue::Instance();
    // "Auto Detect" takes position 0, which puts catalogue layout i at i + 1. It gets no entry in
    // the map from display names to layouts.
    formatNames_.assign(1, std::string(kAutoDetect));
    for (std::size_t i = 0; i < catalogue.Count(); ++i) {
        const std::string& layout = catalogue.Layout(i).Name;
        std::string display = TranslateFormatName(layout);
        // When two layouts share a display name, emplace keeps the earlier one, though both are
        // listed.
        formatByDisplayName_.emplace(display, layout);
        formatNames_.push_back(std::move(display));
    }
}

}  // namespace stilbrook
