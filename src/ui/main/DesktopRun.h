#pragma once

namespace stilbrook {

class TPellucor;

/// The graphical run: the windowing application, the main window until it
/// closes, the exception report and the background update check. Answers
/// the exit status.
int RunDesktop(TPellucor& app);

}  // namespace stilbrook
