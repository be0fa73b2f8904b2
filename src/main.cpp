#include <cstdio>
#include <exception>

#include "app/App.h"
#include "app/PasswordParams.h"
#include "app/Stilbrook.h"
#include "app/Usage.h"
#include "platform/Exceptions.h"
#include "ui/main/DesktopRun.h"

using stilbrook::TApp;

int main(int argc, char** argv) {
    TApp::SetProcessArguments(argc, argv);
    // The run reads the copy just made; the originals are what `ps` and
    // /proc/PID/cmdline show to every user of the machine.
    stilbrook::TPasswordParams::MaskArguments(argc, argv);
    const auto& parameters = TApp::Parameters();
    if (stilbrook::TUsage::IsInformationRequest(parameters)) {
        std::string text = stilbrook::TUsage::InformationText(
            parameters, TApp::AppNameFromPath(TApp::ProgramPath()));
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    try {
        stilbrook::TStilbrook& app = stilbrook::TStilbrook::Instance();
        app.SetGuiRunner(&stilbrook::RunDesktop);
        int exitCode = app.Run();
        TApp::FreeInstance();
        return exitCode;
    } catch (const stilbrook::EAbort&) {
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        TApp::FreeInstance();
        return 1;
    }
}
