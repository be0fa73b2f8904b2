/*
 * Adds the progress step cap once the base application's settings are in place.
 */
#include "app/DataApp.h"

#include "engine/ConvertSettings.h"

namespace stilbrook {

void TDataApp::InitSettings() {
    TApp::InitSettings();
    TConvertSettings::SetProgressStepCap(kProgressStepCap);
}

}  // namespace stilbrook
