#include "app/BatchOptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "app/ShellText.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"

namespace stilbrook {

namespace {

/// A batch file named like the session file would overwrite the session.
bool IsSameFile(const std::string& a, const std::string& b) {
    std::error_code leftError;
    std::error_code rightError;
    auto left = std::filesystem::weakly_canonical(a, leftError);
    auto right = std::filesystem::weakly_canonical(b, rightError);
    if (leftError || rightError) return a == b;
    return left == right;
}

std::string FullPath(const std::string& fileName) {
    if (fileName.empty()) return fileName;
    return std::filesystem::absolute(fileName).lexically_normal().string();
}

}  // namespace

bool TBatchOptions::Validate() {
    if (SessionFile.empty()) {
        ErrorMessage = "Please enter session file name.";
    } else if (LogFile.empty()) {
        ErrorMessage = "Please enter log file name.";
    } else if (BatchFile.empty()) {
        ErrorMessage = "Please enter batch file name.";
    } else if (IsSameFile(BatchFile, SessionFile) || IsSameFile(BatchFile, LogFile)) {
        ErrorMessage = "The batch file must differ from the session and log files.";
    } else {
        ErrorMessage.clear();
        return true;
    }
    return false;
}

void TBatchOptions::Save() {
    // A fresh file renamed into place: a reader never sees half a script, and
    // a link at BatchFile is replaced rather than followed.
    ReplaceFileAtomically(BatchFile, ScriptText());
    if (::chmod(BatchFile.c_str(), S_IRWXU) != 0) {
        throw EInOutError(FileErrorMessage("Cannot write", BatchFile, errno));
    }
}

void TBatchOptions::PresetSessionFile(const std::string& sessionFile) {
    SessionFile = sessionFile;
    LogFile = ReplaceExtension(sessionFile, ".log");
    BatchFile = ReplaceExtension(sessionFile, std::string(".") + kBatchExtension);
}

std::string TBatchOptions::CommandLine() const {
    std::string program = ProgramPath.empty() ? RunningProgramPath() : ProgramPath;
    // Full paths: cron and other callers start the script in another folder.
    return ShellQuote(program) + "  " + ShellParam(KeyName, FullPath(SessionFile)) + " " +
           ShellParam("logfile", FullPath(LogFile));
}

std::string TBatchOptions::ScriptText() const {
    return "#!/bin/sh\n" + CommandLine() + "\n";
}

std::string TBatchOptions::ReplaceExtension(const std::string& fileName,
                                            const std::string& extension) {
    std::string current = std::filesystem::path(fileName).extension().string();
    if (current.empty()) return fileName + extension;
    std::string result = fileName;
    // Only the first occurrence, even when it lies in a folder name: users
    // know the proposed names by this rule.
    result.replace(result.find(current), current.size(), extension);
    return result;
}

std::string TBatchOptions::RunningProgramPath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw EInOutError("Cannot find the running program: " + error.message());
    }
    // An executable replaced while it runs (an upgrade) is listed with this
    // suffix; the new one is at the same path.
    std::string text = path.string();
    constexpr std::string_view kDeleted = " (deleted)";
    if (text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
    return text;
}

}  // namespace stilbrook
