/*
 * Turns clicks on titles, row numbers, cells and the corner into one remembered pick, which the
 * delegate reads back through IsBlueColumn while painting. Pick and ClearSelectOptions are the
 * places that change it, and both repaint the viewport. Separately, the row-number column is
 * measured again when a model is set, rows arrive or the font changes.
 */
#include "ui/query/PanDBGrid.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

#include "ui/query/BlueColumnDelegate.h"

namespace stilbrook {

using TMode = TDBGridSelectOptions::TMode;

TPanDBGrid::TPanDBGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new TBlueColumnDelegate([this](int column) { return IsBlueColumn(column); }, this));
    verticalHeader()->setFixedWidth(kRowNumberWidth);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { Pick(TMode::Column, column, -1); });
    connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int row) { Pick(TMode::Row, -1, row); });
    connect(this, &QTableView::clicked, this,
            [this](const QModelIndex& index) { Pick(TMode::Cell, index.column(), index.row()); });
    // The corner button is the view's own; it selects everything already.
    if (auto* corner = findChild<QAbstractButton*>()) {
        connect(corner, &QAbstractButton::clicked, this, [this] { Pick(TMode::All, -1, -1); });
    }
}

void TPanDBGrid::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    // WidenRowNumbers never narrows, so a new model has to start from the base width again.
    verticalHeader()->setFixedWidth(kRowNumberWidth);
    if (model == nullptr) return;
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { WidenRowNumbers(); });
    WidenRowNumbers();
}

int TPanDBGrid::RowNumberWidth() const { return verticalHeader()->width(); }

void TPanDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) WidenRowNumbers();
}

void TPanDBGrid::WidenRowNumbers() {
    // Without rows there is no label to measure, and the width stays as it is.
    if (model() == nullptr || model()->rowCount() == 0) return;
    // Inserted rows sit above the rows read: the last row has the largest number.
    QHeaderView* header = verticalHeader();
    QStyleOptionHeader label;
    label.initFrom(header);
    label.orientation = Qt::Vertical;
    label.text = model()->headerData(model()->rowCount() - 1, Qt::Vertical, Qt::DisplayRole).toString();
    const QSize section = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &label, QSize(), header);
    // The header cuts a label 4 pixels short of its section (QHeaderView::paintSection).
    const int wanted = section.width() + 4 + 2 * header->frameWidth();
    if (wanted > header->width()) header->setFixedWidth(wanted);
}

void TPanDBGrid::ClearSelectOptions() {
    options_.Clear();
    // A row pick leaves whole-row selection on; later clicks must select single cells again.
    setSelectionBehavior(SelectItems);
    viewport()->update();
}

void TPanDBGrid::CommitEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        // The text goes to the model first, since closing the editor with NoHint does not write
        // it. CancelEdit closes without that step and so drops the text.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TPanDBGrid::CancelEdit() {
    if (state() != EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

bool TPanDBGrid::IsBlueColumn(int column) const {
    return options_.Mode == TMode::All || (options_.Mode == TMode::Column && options_.Column == column);
}

void TPanDBGrid::Pick(TDBGridSelectOptions::TMode mode, int column, int recNo) {
    options_.Set(mode, column, recNo);
    // Set before selectRow so that later moves of the selection also take whole rows.
    setSelectionBehavior(mode == TMode::Row ? SelectRows : SelectItems);
    if (mode == TMode::Row && recNo >= 0) selectRow(recNo);
    // The blue depends on the pick and not on model data, so no model signal would repaint the old
    // and new columns.
    viewport()->update();
}

}  // namespace stilbrook
