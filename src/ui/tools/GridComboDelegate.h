#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

namespace stilbrook {

/// A grid column edited through a drop-down of fixed items; editable lets
/// the user type a value the list does not hold (a column type with its
/// own length, say).
class TGridComboDelegate : public QStyledItemDelegate {
public:
    TGridComboDelegate(bool editable, QObject* parent) : QStyledItemDelegate(parent), editable_(editable) {}

    void SetItems(const QStringList& items) { items_ = items; }
    const QStringList& Items() const { return items_; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool editable_;
    QStringList items_;
};

}  // namespace stilbrook
