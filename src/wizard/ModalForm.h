#pragma once

namespace stilbrook {

class TFormControls;

/// A dialog a controller opens and waits for: its controls, found by name,
/// and its modal run.
class TModalForm {
public:
    virtual ~TModalForm() = default;

    virtual TFormControls& Controls() = 0;
    /// Shows the dialog until the user closes it; true for OK.
    virtual bool ShowModal() = 0;
};

}  // namespace stilbrook
