#pragma once

#include <QGroupBox>
#include <QRadioButton>

#include "ui/controls/QtControl.h"
#include "controls/RadioGroupControl.h"

namespace stilbrook {

/// A group box of radio buttons, in the order they were laid out.
class TQtRadioGroupControl : public TQtControlOf<TRadioGroupControl, QGroupBox> {
public:
    explicit TQtRadioGroupControl(QGroupBox* group);

    std::vector<std::string> Items() const override;
    int ItemIndex() const override;
    void SetItemIndex(int index) override;

private:
    QList<QRadioButton*> Buttons() const;
};

}  // namespace stilbrook
