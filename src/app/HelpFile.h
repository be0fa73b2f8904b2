#pragma once

#include <filesystem>
#include <string>

namespace stilbrook {

/// The help pages: "index.html" is the contents, "logon/<kind>_logon.html"
/// the logon forms' pages. The build puts them in "help/" beside the
/// executable; the package installs them in "share/stilbrook/help/" beside
/// the executable's "bin/" (/usr/bin/stilbrook: /usr/share/stilbrook/help/).
class THelpFile {
public:
    /// The full path of a page, e.g. Page("logon/mssql_logon.html").
    static std::string Page(const std::string& relative);
    static std::string Contents() { return Page("index.html"); }
    /// The folder of the pages of the executable `program`: the first of the
    /// two places that holds the contents, else the one beside it, which a
    /// message about missing help then names.
    static std::filesystem::path Folder(const std::filesystem::path& program);
};

}  // namespace stilbrook
