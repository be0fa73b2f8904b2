#pragma once

#include <string>
#include <vector>

#include "controls/Control.h"

namespace stilbrook {

/// A drop-down list, or a drop-down whose text may also be typed.
class TComboControl : public TControl {
public:
    /// The user is opening the list; a handler may refill it first.
    THandler OnDropDown;

    /// For the toolkit's wrapper: the list is about to open.
    void UserDroppedDown() {
        if (OnDropDown) OnDropDown();
    }

    virtual std::vector<std::string> Items() const = 0;
    /// Replaces the items; no item is selected afterwards.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    /// -1 when no item is selected.
    virtual int ItemIndex() const = 0;
    virtual void SetItemIndex(int index) = 0;
    /// The selected item's text, or what was typed.
    virtual std::string Text() const = 0;
    /// Typed text for an editable combo; a list selects the item of that text.
    virtual void SetText(const std::string& text) = 0;

    /// The index of the item with exactly this text, -1 when none has it.
    int IndexOf(const std::string& text) const {
        std::vector<std::string> items = Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == text) return static_cast<int>(i);
        }
        return -1;
    }
};

}  // namespace stilbrook
