#pragma once

#include <string>

namespace stilbrook {

/// The file facts of one session kind.
struct TSessionFileSetting {
    /// Sub-key of the kind's recent list under "Software\Veltrane\Stilbrook".
    std::string MruSubKey;
    /// Filter of the open and save dialogs.
    std::string FileFilter;
    /// Without the dot ("uld").
    std::string FileExtension;
    /// INI section of the option models.
    std::string SectionName;
};

}  // namespace stilbrook
