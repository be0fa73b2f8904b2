#pragma once

#include <QStyledItemDelegate>

namespace stilbrook {

/// A grid column of check boxes drawn in the middle of their cells; a
/// click anywhere in the cell (or the space bar) ticks or unticks it.
class TGridCheckDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    static QRect CheckRect(const QStyleOptionViewItem& option);
};

}  // namespace stilbrook
