#pragma once

#include <QComboBox>

#include "ui/controls/QtControl.h"
#include "wizard/controls/ComboControl.h"

namespace stilbrook {

/// A QComboBox; the user's choice (`activated`) or typing (`textEdited`)
/// raises the change, values set from code do not.
class TQtComboControl : public TQtControlOf<TComboControl, QComboBox> {
public:
    explicit TQtComboControl(QComboBox* combo);

    std::vector<std::string> Items() const override;
    void SetItems(const std::vector<std::string>& items) override;
    int ItemIndex() const override { return Widget()->currentIndex(); }
    void SetItemIndex(int index) override;
    std::string Text() const override { return ToStdString(Widget()->currentText()); }
    void SetText(const std::string& text) override;
};

}  // namespace stilbrook
