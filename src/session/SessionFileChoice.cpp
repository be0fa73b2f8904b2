#include "session/SessionFileChoice.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/FileIo.h"
#include "platform/TextUtil.h"
#include "platform/UserFolders.h"

namespace stilbrook {

namespace {

/// A bare name goes into the documents folder, which is made when missing;
/// a folder that cannot be made shows when the file cannot be created.
std::string InDocumentsFolder(std::string name) {
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    const std::string folder = DocumentsFolder();
    std::error_code ignored;
    CreateOwnerOnlyFolders(folder, ignored);
    return folder + name;
}

/// Creates the file empty; the system's reason when it cannot.
bool CreateEmpty(const std::string& fileName, std::string& reason) {
    const int file = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(file);
    return true;
}

}  // namespace

TSessionFileChoice TSessionFileChoice::Check(std::string_view typed, const std::string& defaultExtension) {
    TSessionFileChoice choice;
    choice.FileName = std::string(typed);
    std::string name = Trim(typed);
    if (name.empty()) {
        choice.Message = "Please choose/enter session file.";
        return choice;
    }
    if (name.find('/') == std::string::npos) name = InDocumentsFolder(name);
    if (!std::filesystem::path(name).has_extension()) name += "." + defaultExtension;
    choice.FileName = name;
    std::error_code error;
    std::string reason;
    if (std::filesystem::exists(name, error) || CreateEmpty(name, reason)) {
        choice.Accepted = true;
        return choice;
    }
    choice.Message = "Can not create Session file \"" + name + "\": " + reason + ", please select another file.";
    return choice;
}

}  // namespace stilbrook
