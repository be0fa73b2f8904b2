#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace stilbrook {

class TFormControls;

/// One entry of a wizard's step list: a page's caption and the comment the
/// step image shows for it.
struct TWizardStep {
    std::string Name;
    std::string Comment;
};

/// What a wizard needs of one of its pages. The desktop application's page
/// form (TWizardDlg) implements it; the wizard's rules of moving between
/// pages are kept apart from the widgets and tested without them.
class TWizardPage {
public:
    using THandler = std::function<void()>;

    virtual ~TWizardPage() = default;

    /// Set by the wizard: the page's Next and Back buttons, and its closing
    /// (Cancel, the close box, or Close on the convert page).
    THandler OnNext;
    THandler OnBack;
    THandler OnPageClose;

    /// Shows the page and brings it to the front.
    virtual void ShowPage() = 0;
    virtual void HidePage() = 0;
    /// Closes the page as its close box would, which calls `OnPageClose`.
    virtual void ClosePage() = 0;
    /// Lists the steps in the step image, marks step `current` and captions
    /// the window with its name.
    virtual void ShowSteps(const std::vector<TWizardStep>& steps, std::size_t current) = 0;
    /// The page's controls, for the packages of the areas it shows.
    virtual TFormControls& Controls() = 0;
    /// Runs the window's events until this page has closed.
    virtual void WaitUntilClosed() = 0;
};

}  // namespace stilbrook
