#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

class TParamList;

/// Keeps the logon passwords of a command-line run out of the process list,
/// which every user of the machine can read. A password may come from its
/// parameter, from a file readable by its owner only, or from the
/// environment; a parameter that carries one is overwritten in the
/// process's own argument memory once it has been copied.
class TPasswordParams {
public:
    /// Whether the values of parameter `name` are passwords: names ending in
    /// "password", ignoring case and blanks around them.
    static bool IsPasswordName(std::string_view name);

    /// Overwrites with '*' every character of each password value in
    /// argv[1..argc-1], keeping "name=" and the length of the argument.
    static void MaskArguments(int argc, char** argv);

    /// The password a file holds: its whole content less one final line end
    /// (LF or CRLF). Throws EStilbrook naming the file when it cannot be
    /// read, is not a regular file, or its group or others can read it.
    static std::string ReadPasswordFile(const std::string& path);

    /// Gives "mssql_password" and "mongo_password" their value, first found:
    /// the parameter itself, the "_file" parameter, the shared "password"
    /// parameter, the variable STILBROOK_MSSQL_PASSWORD or
    /// STILBROOK_MONGO_PASSWORD. A named password file is always checked,
    /// so that a file others can read is reported even when not used.
    static void Resolve(TParamList& params);
};

}  // namespace stilbrook
