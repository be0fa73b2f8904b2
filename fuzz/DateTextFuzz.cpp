// Reads arbitrary text as a date value: the layout detection the MongoDB
// writer runs on each new text field, reading the text under the detected
// layout, and the shell forms ISODate("...") and Date(year, month, day).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "parsing/ConvertError.h"
#include "parsing/DateFormatParser.h"
#include "parsing/ShellDateText.h"
#include "platform/LocaleInfo.h"

using namespace stilbrook;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TDateFormatParser parser{TLocaleInfo::Classic()};
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string layout = parser.DetectFormat(text);
    try {
        if (auto result = parser.TryParseWithFormat(text, layout)) {
            (void)result->ToUnixMilliseconds();
        }
    } catch (const EConvertError&) {
        // An impossible date or time under a layout that matched.
    }
    try {
        (void)parser.ParseWithFormat(text, TDateFormatParser::kDefaultLayout);
    } catch (const EConvertError&) {
    }

    try {
        (void)ParseIsoDateText(text).ToUnixMilliseconds();
    } catch (const EConvertError&) {
    }
    const std::string wrapped = "ISODate(\"" + std::string(text) + "\")";
    try {
        (void)ParseIsoDateText(wrapped).ToUnixMilliseconds();
    } catch (const EConvertError&) {
    }
    try {
        (void)ParseDateTriple(text);
    } catch (const EConvertError&) {
    }
    return 0;
}
