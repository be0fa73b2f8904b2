#pragma once

#include <QString>

#include <functional>
#include <string>

class QWidget;

namespace stilbrook {

/// What a browse button asks for: a file to open or a file to write, with
/// the file dialog's caption, Qt name filter and default suffix.
struct TFileRequest {
    QString Caption;
    QString Filter;
    QString Suffix;
    /// The name the edit holds now; the dialog starts there.
    QString Current;
    /// A file to write (need not exist) rather than one to open.
    bool Save = false;

    /// Asks with a file dialog; empty when the user cancels.
    std::string AskInDialog(QWidget* parent) const;
};

/// Answers a file request; a file dialog unless replaced (tests replace it).
using TChooseFileHook = std::function<std::string(const TFileRequest& request)>;

}  // namespace stilbrook
