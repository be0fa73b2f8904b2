#pragma once

#include <QComboBox>

#include <memory>

#include "ui/controls/QtControl.h"
#include "controls/ComboControl.h"

namespace stilbrook {

/// A QComboBox; the user's choice (`activated`) or typing (`textEdited`)
/// raises the change, values set from code do not. A click on the combo or
/// F4 / Alt+Down raise the drop-down before the list opens.
class TQtComboControl : public TQtControlOf<TComboControl, QComboBox> {
public:
    explicit TQtComboControl(QComboBox* combo);
    ~TQtComboControl() override;

    std::vector<std::string> Items() const override;
    void SetItems(const std::vector<std::string>& items) override;
    int ItemIndex() const override { return Widget()->currentIndex(); }
    void SetItemIndex(int index) override;
    std::string Text() const override { return ToStdString(Widget()->currentText()); }
    void SetText(const std::string& text) override;

private:
    class TDropDownWatcher;
    std::unique_ptr<TDropDownWatcher> watcher_;
};

}  // namespace stilbrook
