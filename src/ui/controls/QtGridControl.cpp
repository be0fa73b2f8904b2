#include "ui/controls/QtGridControl.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include "ui/controls/CellTextDelegate.h"

namespace stilbrook {
namespace {

/// Edits the cells of a choice column with a drop-down of its items; a
/// sample's cut long value keeps its size in sight (see TCellTextDelegate).
class TChoiceDelegate : public TCellTextDelegate {
public:
    TChoiceDelegate(TQtGridControl& grid, QObject* parent) : TCellTextDelegate(parent), grid_(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const auto kind = grid_.KindOf(index.column());
        if (kind != TGridControl::TColumnKind::Choice && kind != TGridControl::TColumnKind::EditableChoice) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* combo = new QComboBox(parent);
        combo->setEditable(kind == TGridControl::TColumnKind::EditableChoice);
        // What is typed is taken as typed: completing it to a listed name
        // would quietly pick another collection or field.
        if (combo->isEditable()) combo->setCompleter(nullptr);
        for (const std::string& item : grid_.ColumnItems(index.column())) combo->addItem(ToQString(item));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const QString text = index.data(Qt::EditRole).toString();
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
            if (combo->isEditable()) combo->setEditText(text);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TQtGridControl& grid_;
};

}  // namespace

TQtGridControl::TQtGridControl(QTableWidget* table) : TQtControlOf(table) {
    table->setItemDelegate(new TChoiceDelegate(*this, table));
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(table, &QTableWidget::itemChanged, table, [this](QTableWidgetItem* item) { ItemChanged(item); });
    QObject::connect(table, &QTableWidget::cellClicked, table, [this](int row, int column) {
        RunUserAction(Widget(), [&] { UserClickedCell(column, row); });
    });
}

void TQtGridControl::SetColumns(const std::vector<std::string>& headers) {
    QStringList labels;
    for (const std::string& header : headers) labels << ToQString(header);
    Widget()->setColumnCount(static_cast<int>(headers.size()));
    Widget()->setHorizontalHeaderLabels(labels);
}

void TQtGridControl::SetColumnKind(int column, TColumnKind kind) {
    kinds_[column] = kind;
    // A check box column is as wide as its header, no wider.
    if (kind == TColumnKind::Check) {
        Widget()->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

TGridControl::TColumnKind TQtGridControl::KindOf(int column) const {
    auto found = kinds_.find(column);
    return found == kinds_.end() ? TColumnKind::Text : found->second;
}

void TQtGridControl::SetColumnItems(int column, const std::vector<std::string>& items) { items_[column] = items; }

std::vector<std::string> TQtGridControl::ColumnItems(int column) const {
    auto found = items_.find(column);
    return found == items_.end() ? std::vector<std::string>() : found->second;
}

int TQtGridControl::TextWidth(const std::string& text) const {
    // The cell's margins and the header's sort indicator room.
    constexpr int kPadding = 16;
    return Widget()->fontMetrics().horizontalAdvance(ToQString(text)) + kPadding;
}

void TQtGridControl::SetRowCount(int rows) {
    setting_ = true;
    Widget()->setRowCount(rows);
    setting_ = false;
}

QTableWidgetItem& TQtGridControl::Item(int column, int row) {
    QTableWidgetItem* item = Widget()->item(row, column);
    if (item != nullptr) return *item;
    item = new QTableWidgetItem();
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (KindOf(column)) {
        case TColumnKind::Check: flags |= Qt::ItemIsUserCheckable; break;
        case TColumnKind::ReadOnly: break;
        default: flags |= Qt::ItemIsEditable; break;
    }
    item->setFlags(flags);
    if (KindOf(column) == TColumnKind::Check) item->setCheckState(Qt::Unchecked);
    Widget()->setItem(row, column, item);
    return *item;
}

std::string TQtGridControl::Cell(int column, int row) const {
    const QTableWidgetItem* item = Widget()->item(row, column);
    return item != nullptr ? ToStdString(item->text()) : std::string();
}

void TQtGridControl::SetCell(int column, int row, const std::string& text) {
    setting_ = true;
    Item(column, row).setText(ToQString(text));
    setting_ = false;
}

bool TQtGridControl::Checked(int column, int row) const {
    const QTableWidgetItem* item = Widget()->item(row, column);
    return item != nullptr && item->checkState() == Qt::Checked;
}

void TQtGridControl::SetChecked(int column, int row, bool checked) {
    setting_ = true;
    Item(column, row).setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    setting_ = false;
}

void TQtGridControl::SelectRow(int row) {
    Widget()->setCurrentCell(row, 0);
    Widget()->scrollToItem(Widget()->item(row, 0));
}

void TQtGridControl::ItemChanged(QTableWidgetItem* item) {
    if (setting_) return;
    const int column = item->column();
    const int row = item->row();
    RunUserAction(Widget(), [&] { UserEditedCell(column, row); });
}

}  // namespace stilbrook
