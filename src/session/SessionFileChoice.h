#pragma once

#include <string>
#include <string_view>

namespace stilbrook {

/// What the save dialog of a session makes of the file name typed into it,
/// on "OK" and on "Save && Make Batch File": a bare name goes into the
/// Stilbrook folder of the user's documents (its blanks made "_"), a name
/// without extension gets the session kind's, and a file that does not exist
/// yet is created empty to prove it can be written. The dialog puts
/// `FileName` back into its edit, and closes only when `Accepted`; otherwise
/// it shows `Message` and keeps the focus on the edit.
struct TSessionFileChoice {
    bool Accepted = false;
    std::string FileName;
    std::string Message;

    static TSessionFileChoice Check(std::string_view typed, const std::string& defaultExtension);
};

}  // namespace stilbrook
