#include "session/SourceQueryOptions.h"

#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

const char* const kLineBreakMark = "{<br>}";

}  // namespace

std::string TSourceQueryOptions::EncodeLineBreaks(const std::string& text) {
    // Every kind of line break becomes the mark: a bare CR or LF left in the
    // value would split the key across lines of the session file.
    std::string encoded;
    encoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c != '\r' && c != '\n') {
            encoded += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        encoded += kLineBreakMark;
    }
    return encoded;
}

std::string TSourceQueryOptions::DecodeLineBreaks(const std::string& text) {
    return ReplaceAll(text, kLineBreakMark, "\n");
}

void TSourceQueryOptions::SaveTo(TIniFile& ini, const std::string& section) {
    ini.WriteString(section, "Sql", EncodeLineBreaks(Sql));
}

void TSourceQueryOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    Sql = DecodeLineBreaks(ini.ReadString(section, "Sql", ""));
}

bool TSourceQueryOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TSourceQueryOptions*>(&other);
    return that != nullptr && Trim(Sql) == Trim(that->Sql);
}

}  // namespace stilbrook
