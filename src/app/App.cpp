#include "app/App.h"

#include <cstdio>

#include "base/ExceptionStat.h"
#include "log/FileLogAppender.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "log/MemoryLogAppender.h"
#include "platform/Exceptions.h"
#include "platform/LocaleInfo.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

constexpr std::size_t kErrorLogMaxLength = 1024;

struct ProcessArguments {
    std::string program;
    std::vector<std::string> parameters;
};

ProcessArguments& Arguments() {
    static ProcessArguments arguments;
    return arguments;
}

}  // namespace

TApp*& TApp::Singleton() {
    static TApp* singleton = nullptr;
    return singleton;
}

TApp::TApp() {
    if (Singleton() != nullptr) throw EAbort();
    appName_ = AppNameFromPath(ProgramPath());
    Singleton() = this;
}

TApp::~TApp() {
    CloseGuiLogs();
    if (Singleton() == this) {
        Singleton() = nullptr;
        SetGuiRun(false);
    }
}

TApp& TApp::Instance() {
    if (Singleton() == nullptr) throw EStilbrook("TApp not create.");
    return *Singleton();
}

bool TApp::HasInstance() { return Singleton() != nullptr; }

void TApp::FreeInstance() { delete Singleton(); }

void TApp::SetProcessArguments(int argc, const char* const* argv) {
    ProcessArguments& arguments = Arguments();
    arguments.program = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    arguments.parameters.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
}

const std::vector<std::string>& TApp::Parameters() { return Arguments().parameters; }

const std::string& TApp::ProgramPath() { return Arguments().program; }

std::string TApp::AppNameFromPath(const std::string& programPath) {
    auto slash = programPath.find_last_of('/');
    std::string name = slash == std::string::npos ? programPath : programPath.substr(slash + 1);
    auto exe = name.find(".exe");
    if (exe != std::string::npos) name.erase(exe, 4);
    return name;
}

bool TApp::IsCommandLineRun() const { return !Parameters().empty(); }

int TApp::Run() {
    TLog::GetLogger().Debug("Start " + appName_);
    InitSettings();
    if (IsCommandLineRun()) {
        try {
            return RunCommandLine();
        } catch (const std::exception& error) {
            TLog::GetLogger().Debug(error.what());
            // Standard error, since the run's log may be what failed: a run
            // never ends in silence.
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    guiRun_ = true;
    SetGuiRun(true);
    OpenGuiLogs();
    int exitCode = RunGui();
    CloseGuiLogs();
    return exitCode;
}

void TApp::OpenGuiLogs() {
    TLogger& global = TLog::GetLogger();
    exceptionLog_ = std::make_unique<TFileLogAppender>(ProductDataFolder(appName_) + "exception.log");
    exceptionLog_->SetLevel(LogLevel::Error);
    global.AddAppender(exceptionLog_.get());
    errorLog_ = std::make_unique<TMemoryLogAppender>(LogLevel::Error, kErrorLogMaxLength);
    global.AddAppender(errorLog_.get());
    TExceptionStat::SetErrorLog(errorLog_.get());
}

void TApp::CloseGuiLogs() {
    TLogger& global = TLog::GetLogger();
    if (errorLog_) {
        TExceptionStat::SetErrorLog(nullptr);
        global.RemoveAppender(errorLog_.get());
        errorLog_.reset();
    }
    if (exceptionLog_) {
        global.RemoveAppender(exceptionLog_.get());
        exceptionLog_.reset();
    }
}

std::string TApp::GetSystemInfo() const {
    TLocaleInfo locale = TLocaleInfo::FromUserLocale();
    return TLocaleInfo::OperatingSystemName() + "\r\n" + "System Language: " +
           locale.LanguageName + "\r\n" + "System Decimal Separator: " +
           std::string(1, locale.DecimalSeparator);
}

}  // namespace stilbrook
