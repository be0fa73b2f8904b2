#include "ui/query/BlueColumnDelegate.h"

#include <QPalette>

namespace stilbrook {

TBlueColumnDelegate::TBlueColumnDelegate(std::function<bool(int column)> isBlue, QObject* parent)
    : QStyledItemDelegate(parent), isBlue_(std::move(isBlue)) {}

QColor TBlueColumnDelegate::Blue() { return QColor(0x1e, 0x5a, 0xc8); }

void TBlueColumnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!isBlue_ || !isBlue_(index.column())) return;
    // The selection highlight would hide the blue of the picked column.
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = Blue();
    option->palette.setColor(QPalette::Text, Qt::white);
}

}  // namespace stilbrook
