#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "parsing/DateFormatDetector.h"
#include "parsing/DateLocaleTranslator.h"
#include "parsing/DateParseResult.h"
#include "parsing/RegexMatch.h"
#include "platform/LocaleInfo.h"
#include "platform/Object.h"

namespace stilbrook {

struct TDateLayout;

/// Detects the layout of date texts and reads texts under a named layout.
/// Database variants refine the names shown to users and the text handed to
/// their database through the virtual hooks. One parser serves one thread at
/// a time; the compiled layouts behind it are shared by all.
class TDateFormatParser : public TObject {
public:
    static constexpr std::string_view kAutoDetect = "Auto Detect";
    static constexpr std::string_view kDefaultLayout = "yyyy-mm-dd hh24:mi:ss";

    /// Month names and day-half designators of the user's locale.
    TDateFormatParser();
    explicit TDateFormatParser(const TLocaleInfo& locale);
    ~TDateFormatParser() override;

    /// Fills the layouts the variant rewrites for its database.
    virtual void InitFormats() {}
    /// Rewrites the current value of those layouts into its database's form.
    virtual void ConvertValue() {}
    /// Brings the current value into a form the database reads.
    virtual void NormalizeValue() {}
    /// The name users see for a layout.
    virtual std::string TranslateFormatName(const std::string& name) const { return name; }
    /// The translated name of the detected layout, or of the default layout
    /// when none is found.
    virtual std::string DetectDisplayFormat(std::string_view value);
    virtual std::string TranslateFormatBack(const std::string& name) const { return name; }

    /// A layout name, "Cannot Detect" or one of the "Excel ..." kinds.
    std::string DetectFormat(std::string_view value);
    /// Reads `value` (case-sensitively) under `layout`. A value that does not
    /// match, or an unknown layout, gives 1900-01-01 00:00:00 without offset;
    /// an impossible date or time raises EConvertError.
    TDateParseResult ParseWithFormat(std::string_view value, std::string_view layout);
    /// As ParseWithFormat, but nothing when the value does not match the
    /// layout, so a caller can keep such a value as it is.
    std::optional<TDateParseResult> TryParseWithFormat(std::string_view value,
                                                       std::string_view layout);
    /// "Auto Detect", then the display name of every layout in catalogue order.
    const std::vector<std::string>& FormatNames();
    /// The layout shown under a display name; empty when there is none.
    std::string FormatOfDisplayName(const std::string& displayName);
    /// The regular expression of a layout; empty when the layout is unknown.
    std::string ExpressionOf(std::string_view layout) const;
    /// Runs the normalisation and conversion hooks over one value.
    std::string NormalizeText(std::string_view value, std::string_view layout);
    const std::vector<std::string>& ConvertFormats();
    const TDateLocaleTranslator& Translator() const { return translator_; }

protected:
    std::vector<std::string> convertFormats_;
    /// Layouts whose values were found to carry locale month names or
    /// designators; cleared by each detection.
    std::unordered_set<std::string> monthFormatCache_;
    std::unordered_set<std::string> amPmFormatCache_;
    std::string currentFormat_;
    std::string currentValue_;

private:
    // Virtual calls from a constructor would miss the variant's overrides,
    // so the name lists are built on first use instead.
    void Prepare();
    TDateParseResult ReadGroups(const TDateLayout& layout, std::string_view value) const;

    TDateFormatDetector detector_;
    TDateLocaleTranslator translator_;
    TRegexMatch match_;
    std::vector<std::string> formatNames_;
    std::unordered_map<std::string, std::string> formatByDisplayName_;
    bool prepared_ = false;
};

}  // namespace stilbrook
