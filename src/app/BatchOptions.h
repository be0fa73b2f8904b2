#pragma once

#include <string>

#include "platform/Object.h"

namespace stilbrook {

/// What a batch file is made of: the session file it runs, the log file the
/// run writes, and the script to write. The script is a POSIX shell script
/// holding one command line that starts this program's command-line run.
class TBatchOptions : public TObject {
public:
    /// The default extension of a batch file.
    static constexpr const char* kBatchExtension = "sh";

    /// The parameter that names the session file on the command line.
    std::string KeyName = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    /// Why `Validate` failed.
    std::string ErrorMessage;
    /// The program the script starts; empty means the running executable.
    std::string ProgramPath;

    virtual bool Validate();
    /// Writes the batch file, replacing one that exists. Throws EInOutError.
    virtual void Save();

    /// Sets the session file and names the log and batch files after it.
    void PresetSessionFile(const std::string& sessionFile);
    /// The script's command line: the program, then the session and log
    /// parameters as full paths, every value quoted for the shell.
    std::string CommandLine() const;
    /// "#!/bin/sh", then the command line, each ending with a line end.
    std::string ScriptText() const;

    /// `fileName` with the first occurrence of its extension replaced by
    /// `extension` (with its dot); a name without extension gets it appended.
    static std::string ReplaceExtension(const std::string& fileName, const std::string& extension);
    /// The full path of the executable of this process.
    static std::string RunningProgramPath();
};

}  // namespace stilbrook
