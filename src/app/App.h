#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/GuiRun.h"
#include "platform/Object.h"

namespace stilbrook {

class TFileLogAppender;
class TMemoryLogAppender;

/// The generic application: the run skeleton that chooses between the
/// command-line run (any parameter) and the graphical run (none), the
/// process-wide singleton, and the logs of the graphical run.
class TApp : public TObject {
public:
    ~TApp() override;
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    /// True when the process has one or more parameters.
    virtual bool IsCommandLineRun() const;
    virtual void InitSettings() {}
    /// Runs the application and returns the process exit code.
    virtual int Run();
    /// Runs the command line; answers the exit status.
    virtual int RunCommandLine() { return 1; }
    /// Runs the graphical interface until its main window closes.
    virtual int RunGui() = 0;
    /// Operating system, language and decimal separator, for error reports.
    virtual std::string GetSystemInfo() const;

    /// The singleton; raises "TApp not create." when there is none.
    static TApp& Instance();
    static bool HasInstance();
    /// Frees the singleton (the end of a run).
    static void FreeInstance();

    /// The parameters of the process (without the program), set by main.
    static void SetProcessArguments(int argc, const char* const* argv);
    static const std::vector<std::string>& Parameters();
    static const std::string& ProgramPath();

    bool GuiRun() const { return guiRun_; }
    const std::string& AppName() const { return appName_; }

    /// The executable's file name with the first ".exe" removed (case matters).
    static std::string AppNameFromPath(const std::string& programPath);

protected:
    /// Raises a silent abort when a singleton exists; publishes this one.
    TApp();

    /// The exception log file and the in-memory error log of the graphical run.
    void OpenGuiLogs();
    void CloseGuiLogs();

private:
    static TApp*& Singleton();

    bool guiRun_ = false;
    std::unique_ptr<TFileLogAppender> exceptionLog_;
    std::unique_ptr<TMemoryLogAppender> errorLog_;
    std::string appName_;
};

}  // namespace stilbrook
