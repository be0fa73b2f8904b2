#pragma once

namespace stilbrook {

/// True while the application object exists and its graphical run is on.
/// The application object keeps the answer current; the layers below it ask
/// here, so none of them has to include the application.
bool IsGuiRun();
void SetGuiRun(bool on);

}  // namespace stilbrook
