#include "ui/query/BlueColumnDelegate.h"

#include <QPalette>

namespace stilbrook {

TBlueColumnDelegate::TBlueColumnDelegate(std::function<bool(int column)> isBlue, QObject* parent)
    : TCellTextDelegate(parent), isBlue_(std::move(isBlue)) {}

QColor TBlueColumnDelegate::Blue() { return QColor(0x1e, 0x5a, 0xc8); }

void TBlueColumnDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    TCellTextDelegate::initStyleOption(option, index);
    if (!isBlue_ || !isBlue_(index.column())) return;
    // The selection highlight would hide the blue of the picked column.
    option->state &= ~QStyle::State_Selected;
    option->backgroundBrush = Blue();
    // A greyed value (NULL) stays greyed against the blue.
    const bool greyed = index.data(Qt::ForegroundRole).isValid();
    option->palette.setColor(QPalette::Text, greyed ? QColor(255, 255, 255, 150) : QColor(Qt::white));
}

}  // namespace stilbrook
