#pragma once

#include <QStyledItemDelegate>

namespace stilbrook {

/// Draws a cell whose text is a long value cut for showing (see TCellText)
/// elided in its middle rather than at its end, so its first characters and
/// its size both stay in sight in a narrow column. Every other cell draws
/// as the view elides it.
class TCellTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace stilbrook
