#include "ui/tools/GridComboDelegate.h"

#include <QComboBox>

namespace stilbrook {

QWidget* TGridComboDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(editable_);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    combo->addItems(items_);
    // A choice from the list is a finished edit, as in a spreadsheet.
    connect(combo, &QComboBox::activated, this, [this, combo](int) {
        auto* self = const_cast<TGridComboDelegate*>(this);
        emit self->commitData(combo);
        emit self->closeEditor(combo);
    });
    return combo;
}

void TGridComboDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString value = index.data(Qt::EditRole).toString();
    const int at = combo->findText(value, Qt::MatchFixedString);
    if (at >= 0) {
        combo->setCurrentIndex(at);
    } else if (editable_) {
        combo->setEditText(value);
    } else {
        combo->setCurrentIndex(-1);
    }
}

void TGridComboDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    model->setData(index, combo->currentText(), Qt::EditRole);
}

}  // namespace stilbrook
