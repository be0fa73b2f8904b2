#pragma once

#include <memory>
#include <vector>

#include "wizard/WizardPage.h"

namespace stilbrook {

/// A wizard's pages in page order, with the moves every wizard shares: Back
/// shows the page before, closing one page closes them all, and each page
/// shows the step list with its own step marked.
class TWizardPageList {
public:
    /// Takes the page and sets its Back and its closing.
    TWizardPage& Add(std::unique_ptr<TWizardPage> page);
    /// Shows the steps on every page, page i with step i marked.
    void ApplySteps(const std::vector<TWizardStep>& steps);
    /// Shows `to` in front and hides `from`.
    static void Move(TWizardPage& from, TWizardPage& to);
    /// Shows the page before `page`; nothing is saved or checked.
    void GoBack(TWizardPage& page);
    /// One page closed: every other page closes too, once.
    void CloseAll(TWizardPage& page);

    std::size_t Size() const { return pages_.size(); }
    TWizardPage& operator[](std::size_t index) const { return *pages_[index]; }

private:
    std::vector<std::unique_ptr<TWizardPage>> pages_;
    /// Set while the pages close, so that their own close events do nothing.
    bool closing_ = false;
};

}  // namespace stilbrook
