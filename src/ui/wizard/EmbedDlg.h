#pragma once

#include <memory>

#include "ui/wizard/WizardDlg.h"

namespace Ui {
class TEmbedDlg;
}

namespace stilbrook {

/// The embedded tables page: the document of a collection as a tree, the
/// editor of the embedded table chosen in it, and one document previewed.
class TEmbedDlg : public TNextPageDlg {
public:
    TEmbedDlg();
    ~TEmbedDlg() override;

private:
    std::unique_ptr<Ui::TEmbedDlg> ui_;
};

}  // namespace stilbrook
