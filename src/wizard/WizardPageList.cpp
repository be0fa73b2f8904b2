#include "wizard/WizardPageList.h"

#include <algorithm>

namespace stilbrook {

TWizardPage& TWizardPageList::Add(std::unique_ptr<TWizardPage> page) {
    TWizardPage& added = *page;
    added.OnBack = [this, &added] { GoBack(added); };
    added.OnPageClose = [this, &added] { CloseAll(added); };
    pages_.push_back(std::move(page));
    return added;
}

void TWizardPageList::ApplySteps(const std::vector<TWizardStep>& steps) {
    for (std::size_t i = 0; i < pages_.size() && i < steps.size(); ++i) pages_[i]->ShowSteps(steps, i);
}

void TWizardPageList::Move(TWizardPage& from, TWizardPage& to) {
    to.ShowPage();
    from.HidePage();
}

void TWizardPageList::GoBack(TWizardPage& page) {
    auto found = std::find_if(pages_.begin(), pages_.end(), [&](const auto& p) { return p.get() == &page; });
    if (found == pages_.end() || found == pages_.begin()) return;
    Move(page, **(found - 1));
}

void TWizardPageList::CloseAll(TWizardPage& page) {
    if (closing_) return;
    closing_ = true;
    for (const auto& other : pages_) {
        if (other.get() != &page) other->ClosePage();
    }
    closing_ = false;
}

}  // namespace stilbrook
