#pragma once

#include <string>
#include <utility>
#include <vector>

class QDialog;
class QHeaderView;

namespace stilbrook {

/// Keeps a dialog's size and its grids' column widths in the settings store
/// under one key: the dialog opens again as the user left it. Restored at
/// once, saved whenever the dialog finishes.
class TDialogLayout {
public:
    /// `headers` name the column headers to keep, each under its own value.
    TDialogLayout(QDialog& dialog, std::string key, std::vector<std::pair<const char*, QHeaderView*>> headers = {});

private:
    void Restore() const;
    void Save() const;

    QDialog& dialog_;
    std::string key_;
    std::vector<std::pair<const char*, QHeaderView*>> headers_;
};

}  // namespace stilbrook
