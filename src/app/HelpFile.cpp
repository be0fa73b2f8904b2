#include "app/HelpFile.h"

#include <system_error>

#include "app/App.h"

namespace stilbrook {

std::string THelpFile::Page(const std::string& relative) {
    // argv[0] may be a bare name found on PATH; the kernel knows the file.
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) program = TApp::ProgramPath();
    return (Folder(program) / relative).string();
}

std::filesystem::path THelpFile::Folder(const std::filesystem::path& program) {
    const std::filesystem::path beside = program.parent_path() / "help";
    // Found from the executable rather than from a fixed /usr, so a package
    // unpacked anywhere (dpkg -x, another prefix) finds its own pages.
    const std::filesystem::path installed = program.parent_path().parent_path() / "share" / "stilbrook" / "help";
    std::error_code error;
    if (std::filesystem::is_regular_file(beside / "index.html", error)) return beside;
    if (std::filesystem::is_regular_file(installed / "index.html", error)) return installed;
    return beside;
}

}  // namespace stilbrook
