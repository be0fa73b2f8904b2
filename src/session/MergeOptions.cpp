#include "session/MergeOptions.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

int ReadRange(const TIniFile& ini, const std::string& section, const std::string& key, int defaultValue, int low,
              int high) {
    std::string text = Trim(ini.ReadString(section, key, ""));
    if (text.empty()) return defaultValue;
    std::size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || value < low || value > high) {
        throw EStilbrook("The session's " + key + "=" + text + " is not a whole number from " + std::to_string(low) +
                         " to " + std::to_string(high) + ".");
    }
    return static_cast<int>(value);
}

}  // namespace

void TMergeOptions::SaveTo(TIniFile& ini, const std::string& section) {
    // A default is not written, and a session saved over its own file drops
    // the value it no longer has: the next run must not take it.
    auto write = [&](const std::string& key, bool set, const std::string& value) {
        if (set) {
            ini.WriteString(section, key, value);
        } else {
            ini.DeleteKey(section, key);
        }
    };
    write("KeyFields", !KeyFields.empty(), Join(KeyFields, "|"));
    write("IdFrom", !IdFromKey, "ObjectId");
    write("IncrementalColumn", !IncrementalColumn.empty(), IncrementalColumn);
    write("IncrementalOverlapSeconds", IncrementalOverlapSeconds != 0, std::to_string(IncrementalOverlapSeconds));
    write("SyncDeletes", SyncDeletes, "1");
    write("MaxDeletePercent", MaxDeletePercent != kDefaultMaxDeletePercent, std::to_string(MaxDeletePercent));
}

void TMergeOptions::LoadFrom(const TIniFile& ini, const std::string& section) {
    KeyFields.clear();
    for (const auto& field : Split(ini.ReadString(section, "KeyFields", ""), '|')) {
        if (!Trim(field).empty()) KeyFields.push_back(Trim(field));
    }
    std::string idFrom = Trim(ini.ReadString(section, "IdFrom", ""));
    if (!idFrom.empty() && !SameText(idFrom, "Key") && !SameText(idFrom, "ObjectId")) {
        throw EStilbrook("The session's IdFrom=" + idFrom + " is neither Key nor ObjectId.");
    }
    IdFromKey = !SameText(idFrom, "ObjectId");
    IncrementalColumn = Trim(ini.ReadString(section, "IncrementalColumn", ""));
    IncrementalOverlapSeconds = ReadRange(ini, section, "IncrementalOverlapSeconds", 0, 0, 864000);
    std::string sync = Trim(ini.ReadString(section, "SyncDeletes", ""));
    if (!sync.empty() && sync != "0" && sync != "1") {
        throw EStilbrook("The session's SyncDeletes=" + sync + " is neither 0 nor 1.");
    }
    SyncDeletes = sync == "1";
    MaxDeletePercent = ReadRange(ini, section, "MaxDeletePercent", kDefaultMaxDeletePercent, 0, 100);
}

bool TMergeOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TMergeOptions*>(&other);
    return that != nullptr && KeyFields == that->KeyFields && IdFromKey == that->IdFromKey &&
           IncrementalColumn == that->IncrementalColumn &&
           IncrementalOverlapSeconds == that->IncrementalOverlapSeconds && SyncDeletes == that->SyncDeletes &&
           MaxDeletePercent == that->MaxDeletePercent;
}

std::string TMergeOptions::GetDescription() const {
    std::string text = "Key: " + (KeyFields.empty() ? std::string("the primary key") : Join(KeyFields, ", "));
    if (!IncrementalColumn.empty()) text += "; reads rows above the last mark of " + IncrementalColumn;
    if (SyncDeletes) text += "; carries deletes over";
    return text;
}

}  // namespace stilbrook
