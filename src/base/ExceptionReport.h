#pragma once

#include <functional>
#include <string>

namespace stilbrook {

/// Entry point of the exception report dialog. The graphical run installs the
/// dialog; without it (command-line run, tests) a report goes to the logger
/// "Global" at error level so that nothing is lost.
class TExceptionReport {
public:
    using Handler = std::function<void(const std::string& message)>;

    static void SetHandler(Handler handler);
    static void Show(const std::string& message);
};

}  // namespace stilbrook
