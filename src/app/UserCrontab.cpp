/*
 * Reads and installs the user's crontab by running the crontab program. New text travels through a
 * temporary file that lives just as long as Write does, and a failing exit status becomes an
 * EStilbrook with the program's own words.
 */
#include "app/UserCrontab.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <vector>

#include "app/ChildProcess.h"
#include "platform/Exceptions.h"
#include "platform/FileIo.h"
#include "platform/TextUtil.h"
#include "platform/UniqueFd.h"

namespace stilbrook {

namespace {

/// A private temporary file that is removed when it goes out of scope.
class TemporaryFile {
public:
    TemporaryFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "stilbrook-crontab-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        // mkostemp writes the final name over the X's, so it needs a writable, zero-terminated
        // buffer.
        name.push_back('\0');
        UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
        if (!fd.Valid()) throw EInOutError(FileErrorMessage("Cannot create", pattern, errno));
        // Only the name is kept: the descriptor closes at the end of the constructor, and the file
        // is written and read by name.
        name_ = name.data();
    }
    ~TemporaryFile() { ::unlink(name_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

std::string Complaint(const std::string& program, const TChildResult& result) {
    // An exit status stands in when the program failed without saying why.
    std::string reason = Trim(result.Stderr);
    if (reason.empty()) reason = "exit status " + std::to_string(result.ExitCode);
    return program + ": " + reason;
}

}  // namespace

std::string TUserCrontab::Read() const {
    TChildResult result = RunChildToEnd({program_, "-l"});
    if (result.ExitCode == 0) return result.Stdout;
    // cron says "no crontab for <user>" and fails when there is none yet.
    if (result.Stderr.find("no crontab") != std::string::npos) return {};
    // Returning empty text here would let a caller that adds one line overwrite all the others.
    throw EStilbrook(Complaint(program_, result));
}

void TUserCrontab::Write(const std::string& text) {
    TemporaryFile file;
    WriteWholeFile(file.Name(), text, 0600);
    // The child has to finish before this returns, since the file is removed on leaving.
    TChildResult result = RunChildToEnd({program_, file.Name()});
    if (result.ExitCode != 0) throw EStilbrook(Complaint(program_, result));
}

}  // namespace stilbrook
