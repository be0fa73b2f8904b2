/*
 * Builds clipboard text from the grid's remembered pick and the model's values. A column or
 * whole-grid copy makes the model fetch its remaining rows, hence the non-const model, while a row
 * or cell copy uses rows already there. Titles and rows walk the columns in the same model order,
 * so they line up.
 */
#include "ui/query/GridCopy.h"


#include "ui/controls/WaitCursor.h"
#include "ui/query/PanDBGrid.h"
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

QString TGridCopy::Text(const TPanDBGrid& grid, TQueryResultModel& model) {
    const TDBGridSelectOptions& pick = grid.SelectOptions();
    if (model.rowCount() == 0) return {};
    const QString lineEnd = QStringLiteral("\r\n");
    // The current index wins over the remembered row, so a move by keyboard after the pick copies
    // the row moved to.
    const int current = grid.currentIndex().isValid() ? grid.currentIndex().row() : pick.RecNo;
    switch (pick.Mode) {
        case TDBGridSelectOptions::TMode::All: {
            TWaitCursor wait;
            // rowCount covers fetched rows alone, so this must precede the loop. Columns a and b
            // holding 1 and NULL give a, tab, b, CR LF, 1, tab, CR LF.
            model.FetchAll();
            QString text = Titles(model) + lineEnd;
            for (int row = 0; row < model.rowCount(); ++row) text += Row(model, row) + lineEnd;
            return text;
        }
        case TDBGridSelectOptions::TMode::Column: {
            TWaitCursor wait;
            model.FetchAll();
            QString text = model.headerData(pick.Column, Qt::Horizontal, Qt::DisplayRole).toString() + lineEnd;
            for (int row = 0; row < model.rowCount(); ++row) text += model.CopyText(row, pick.Column) + lineEnd;
            return text;
        }
        case TDBGridSelectOptions::TMode::Row:
            return current >= 0 ? Row(model, current) : QString();
        case TDBGridSelectOptions::TMode::Cell:
            return current >= 0 ? model.CopyText(current, pick.Column) : QString();
        case TDBGridSelectOptions::TMode::None:
            break;
    }
    return {};
}

}  // namespace stilbrook
