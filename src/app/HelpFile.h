#pragma once

#include <string>

namespace stilbrook {

/// The help pages installed beside the program, in "help/" next to the
/// executable: "index.html" is the contents, "logon/<kind>_logon.html" the
/// logon forms' pages.
class THelpFile {
public:
    /// The full path of a page, e.g. Page("logon/mssql_logon.html").
    static std::string Page(const std::string& relative);
    static std::string Contents() { return Page("index.html"); }
};

}  // namespace stilbrook
