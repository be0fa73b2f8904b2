#pragma once

namespace stilbrook {

/// Whether the start dialog is shown at launch, kept as the value
/// "NotShowLaunch" under "Software\Veltrane\Stilbrook" of the settings store.
class TAppSettings {
public:
    /// Reads the value (creating it empty when missing). An empty or
    /// unreadable value counts as false, so the dialog is shown by default.
    static void Load();
    static bool ShowLaunch();
    /// Updates the flag and writes "-1" (not shown) or "0" (shown).
    static void SetShowLaunch(bool show);
};

}  // namespace stilbrook
