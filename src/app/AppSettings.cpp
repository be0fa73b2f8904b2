#include "app/AppSettings.h"

#include "platform/SettingsStore.h"
#include "base/BoolText.h"

namespace stilbrook {

namespace {

const char* const kKey = "Software\\Veltrane\\Stilbrook";
const char* const kValueName = "NotShowLaunch";

bool& ShowLaunchFlag() {
    static bool show = true;
    return show;
}

}  // namespace

void TAppSettings::Load() {
    TSettingsStore store;
    auto value = store.ReadString(kKey, kValueName);
    if (!value) {
        store.WriteString(kKey, kValueName, "");
        value = std::string();
    }
    bool notShow = false;
    if (!TBoolText::TryParse(*value, notShow)) notShow = false;
    ShowLaunchFlag() = !notShow;
}

bool TAppSettings::ShowLaunch() { return ShowLaunchFlag(); }

void TAppSettings::SetShowLaunch(bool show) {
    ShowLaunchFlag() = show;
    TSettingsStore().WriteString(kKey, kValueName, TBoolText::Format(!show));
}

}  // namespace stilbrook
