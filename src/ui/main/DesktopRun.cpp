#include "ui/main/DesktopRun.h"

#include <QApplication>
#include <QStatusBar>
#include <QStyleFactory>

#include <cstdio>
#include <memory>
#include <string>

#include "app/App.h"
#include "app/Pellucor.h"
#include "base/ExceptionReport.h"
#include "ui/main/BlockedCloseRelay.h"
#include "ui/main/DisplayProbe.h"
#include "ui/main/ExceptionReportDlg.h"
#include "ui/main/MainForm.h"
#include "ui/main/UpdateCheck.h"
#include "ui/wizard/WizardPageRegistration.h"

namespace stilbrook {

int RunDesktop(TPellucor& app) {
    if (std::string problem = TDisplayProbe::Problem(); !problem.empty()) {
        std::fputs(problem.c_str(), stderr);
        return 1;
    }
    std::string program = TApp::ProgramPath();
    int argc = 1;
    char* argv[] = {program.data(), nullptr};
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Stilbrook"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    RegisterWizardPages();
    TExceptionReport::SetHandler([](const std::string& message) { TExceptionReportDlg::ShowReport(message); });

    int status = 0;
    {
        TMainForm main(app.SourceFactory(), app.TargetFactory());
        main.show();
        std::unique_ptr<TBlockedCloseRelay> relay = TBlockedCloseRelay::ForXcb(main);
        if (relay) qt.installNativeEventFilter(relay.get());
        // In the background: it never delays the window, and only a newer
        // version is worth a word (in the status bar).
        auto* check = new TUpdateCheck(&main);
        check->Start([&main](const TUpdateCheck::TAnswer& answer) {
            if (answer.NewerAvailable) main.statusBar()->showMessage(answer.Text.section(QLatin1Char('\n'), 0, 0));
        });
        status = QApplication::exec();
    }
    TExceptionReport::SetHandler({});
    return status;
}

}  // namespace stilbrook
