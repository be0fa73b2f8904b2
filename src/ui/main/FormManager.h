#pragma once

namespace stilbrook {

/// The child windows of one kind that the main window opens.
class TFormManager {
public:
    virtual ~TFormManager() = default;

    virtual void ActivatePage(int index) = 0;
    virtual int PageCount() const = 0;
    /// Closes every child window of this manager; false when one refused
    /// (its user kept it open), and it and those before it stay.
    virtual bool CloseAll() = 0;
};

}  // namespace stilbrook
