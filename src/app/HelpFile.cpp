#include "app/HelpFile.h"

#include <filesystem>
#include <system_error>

#include "app/App.h"

namespace stilbrook {

std::string THelpFile::Page(const std::string& relative) {
    // argv[0] may be a bare name found on PATH; the kernel knows the file.
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = TApp::ProgramPath();
    return (program.parent_path() / "help" / relative).string();
}

}  // namespace stilbrook
