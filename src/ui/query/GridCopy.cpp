#include "ui/query/GridCopy.h"

#include <QItemSelectionModel>
#include <QTableView>

#include "ui/controls/WaitCursor.h"
#include "ui/query/QueryResultModel.h"

namespace stilbrook {

namespace {

QString Row(const TQueryResultModel& model, int row) {
    QStringList values;
    for (int column = 0; column < model.columnCount(); ++column) values << model.CopyText(row, column);
    return values.join(QLatin1Char('\t'));
}

QString Titles(const TQueryResultModel& model) {
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column) {
        titles << model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return titles.join(QLatin1Char('\t'));
}

}  // namespace

QString TGridCopy::Text(const QTableView& grid, TQueryResultModel& model) {
    const QItemSelectionModel* selection = grid.selectionModel();
    if (selection == nullptr || model.rowCount() == 0) return {};
    const QString lineEnd = QStringLiteral("\r\n");
    const QModelIndexList columns = selection->selectedColumns();
    const QModelIndexList rows = selection->selectedRows();
    if (!columns.isEmpty()) {
        TWaitCursor wait;
        model.FetchAll();
        if (columns.size() == model.columnCount()) {
            QString text = Titles(model) + lineEnd;
            for (int row = 0; row < model.rowCount(); ++row) text += Row(model, row) + lineEnd;
            return text;
        }
        const int column = columns.first().column();
        QString text = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString() + lineEnd;
        for (int row = 0; row < model.rowCount(); ++row) text += model.CopyText(row, column) + lineEnd;
        return text;
    }
    const QModelIndex current = grid.currentIndex();
    if (!rows.isEmpty()) return Row(model, rows.first().row());
    if (!current.isValid() || !selection->isSelected(current)) return {};
    return model.CopyText(current.row(), current.column());
}

}  // namespace stilbrook
