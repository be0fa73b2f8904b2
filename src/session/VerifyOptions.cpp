#include "session/VerifyOptions.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

void TVerifyOptions::SaveTo(TIniFile& ini, const std::string& section) {
    // Saved over its own file, a session that no longer compares drops it.
    if (Content) {
        ini.WriteString(section, "VerifyContent", "1");
    } else {
        ini.DeleteKey(section, "VerifyContent");
    }
}

void TVerifyOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    std::string content = Trim(ini.ReadString(section, "VerifyContent", ""));
    if (!content.empty() && content != "0" && content != "1") {
        throw EStilbrook("The session's VerifyContent=" + content + " is neither 0 nor 1.");
    }
    Content = content == "1";
}

bool TVerifyOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TVerifyOptions*>(&other);
    return that != nullptr && Content == that->Content;
}

std::string TVerifyOptions::GetDescription() const {
    return Content ? "Compares each collection with its source once loaded" : "Counts what each item loaded";
}

}  // namespace stilbrook
