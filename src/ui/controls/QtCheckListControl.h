#pragma once

#include <QListWidget>

#include "controls/CheckListControl.h"
#include "ui/controls/QtControl.h"

namespace stilbrook {

/// A QListWidget of checkable items; only the user's ticks raise the change.
class TQtCheckListControl : public TQtControlOf<TCheckListControl, QListWidget> {
public:
    explicit TQtCheckListControl(QListWidget* list) : TQtControlOf(list) {
        QObject::connect(list, &QListWidget::itemChanged, list, [this](QListWidgetItem*) {
            if (!setting_) FireUserChange();
        });
    }

    std::vector<std::string> Items() const override {
        std::vector<std::string> items;
        for (int i = 0; i < Widget()->count(); ++i) items.push_back(ToStdString(Widget()->item(i)->text()));
        return items;
    }
    void SetItems(const std::vector<std::string>& items) override {
        setting_ = true;
        Widget()->clear();
        for (const std::string& text : items) {
            auto* item = new QListWidgetItem(ToQString(text), Widget());
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(Qt::Unchecked);
        }
        setting_ = false;
    }
    bool Checked(int index) const override {
        const QListWidgetItem* item = Widget()->item(index);
        return item != nullptr && item->checkState() == Qt::Checked;
    }
    void SetChecked(int index, bool checked) override {
        QListWidgetItem* item = Widget()->item(index);
        if (item == nullptr) return;
        setting_ = true;
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        setting_ = false;
    }

private:
    bool setting_ = false;
};

}  // namespace stilbrook
