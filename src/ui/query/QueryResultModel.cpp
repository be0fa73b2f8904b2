#include "ui/query/QueryResultModel.h"

#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <exception>
#include <limits>
#include <string_view>

#include "platform/CellText.h"
#include "sqlserver/UniQuery.h"
#include "tools/GridUpdateSql.h"

namespace stilbrook {

TQueryResultModel::TQueryResultModel(std::unique_ptr<TUniQuery> query, QObject* parent)
    : QAbstractTableModel(parent), query_(std::move(query)) {
    for (int i = 0; i < query_->FieldCount(); ++i) {
        headers_.push_back(QString::fromStdString(query_->FieldName(i)));
        kinds_.push_back(query_->FieldKind(i));
        typeNames_.push_back(query_->FieldTypeName(i));
    }
    rows_ = std::make_unique<TResultRowStore>(headers_.size(), kBlockRows);
    ReadBlock();
}

TQueryResultModel::~TQueryResultModel() = default;

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(inserted_.size()) + shownRows_;
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole: {
            const TResultRowStore::TCell& cell = Cell(index.row(), index.column());
            if (cell.Null) return QStringLiteral("NULL");
            return QString::fromStdString(TCellText::Shown(cell.Text, IsBinary(index.column())));
        }
        case Qt::EditRole:
            return CopyText(index.row(), index.column());
        case Qt::FontRole: {
            if (!IsDeleted(index.row()) && !IsChanged(index.row(), index.column())) return {};
            QFont font;
            font.setStrikeOut(IsDeleted(index.row()));
            font.setBold(!IsDeleted(index.row()));
            return font;
        }
        case Qt::ForegroundRole:
            if (IsNull(index.row(), index.column())) {
                return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            }
            return {};
        case Qt::TextAlignmentRole: {
            TColumnKind kind = kinds_[static_cast<std::size_t>(index.column())];
            bool number = kind == TColumnKind::Integer || kind == TColumnKind::Decimal || kind == TColumnKind::Float;
            return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        default:
            return {};
    }
}

QVariant TQueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The row numbers keep the style's own button-coloured header: a
    // background given here makes the style cache a picture of every
    // section drawn, which grew the memory of a long scroll by 40 bytes a row.
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) {
        if (IsInsertedRow(section)) return QStringLiteral("*");
        return static_cast<qlonglong>(StoreRow(section)) + 1;
    }
    return headers_.at(static_cast<std::size_t>(section));
}

bool TQueryResultModel::AllFetched() const { return failed_ || !query_->Active() || query_->Eof(); }

void TQueryResultModel::FetchAll() {
    while (canFetchMore(QModelIndex())) fetchMore(QModelIndex());
}

const TResultRowStore::TCell& TQueryResultModel::Cell(int row, int column) const {
    const auto at = static_cast<std::size_t>(column);
    if (IsInsertedRow(row)) return inserted_[static_cast<std::size_t>(row)].at(at);
    const std::size_t stored = StoreRow(row);
    if (auto changed = changed_.find(stored); changed != changed_.end()) return changed->second.at(at);
    return rows_->Row(stored).at(at);
}

TResultRowStore::TRow TQueryResultModel::EditedRow(int row) const {
    TResultRowStore::TRow values(headers_.size());
    for (int column = 0; column < columnCount(); ++column) values[static_cast<std::size_t>(column)] = Cell(row, column);
    return values;
}

bool TQueryResultModel::IsChanged(int row, int column) const {
    if (IsInsertedRow(row)) return true;
    auto changed = changed_.find(StoreRow(row));
    if (changed == changed_.end()) return false;
    const TResultRowStore::TCell& now = changed->second.at(static_cast<std::size_t>(column));
    const TResultRowStore::TCell& read = rows_->Row(StoreRow(row)).at(static_cast<std::size_t>(column));
    return now.Null != read.Null || now.Text != read.Text;
}

bool TQueryResultModel::IsDeleted(int row) const { return !IsInsertedRow(row) && deleted_.count(StoreRow(row)) > 0; }

bool TQueryResultModel::CanChange(const QModelIndex& index) const {
    return editable_ && index.isValid() && !IsDeleted(index.row());
}

Qt::ItemFlags TQueryResultModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // A cut value is not typed over in its cell: an editor opened on the cut
    // text would write the cut back, and one opened on the whole value
    // holds at most 32767 characters and lays out megabytes on the
    // window's thread. Paste and Set Null still replace it whole.
    if (CanChange(index) && !TCellText::IsCut(Cell(index.row(), index.column()).Text)) flags |= Qt::ItemIsEditable;
    return flags;
}

bool TQueryResultModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !CanChange(index)) return false;
    const auto column = static_cast<std::size_t>(index.column());
    TResultRowStore::TCell cell;
    cell.Null = !value.isValid() || value.isNull() ||
                (value.toString().isEmpty() && kinds_[column] != TColumnKind::Text);
    if (!cell.Null) cell.Text = value.toString().toStdString();
    const TResultRowStore::TCell& now = Cell(index.row(), index.column());
    if (now.Null == cell.Null && now.Text == cell.Text) return true;
    if (IsInsertedRow(index.row())) {
        inserted_[static_cast<std::size_t>(index.row())][column] = std::move(cell);
    } else {
        TResultRowStore::TRow row = EditedRow(index.row());
        row[column] = std::move(cell);
        changed_[StoreRow(index.row())] = std::move(row);
    }
    emit dataChanged(index, index);
    return true;
}

int TQueryResultModel::InsertRow() {
    beginInsertRows(QModelIndex(), 0, 0);
    inserted_.insert(inserted_.begin(), TResultRowStore::TRow(headers_.size(), TResultRowStore::TCell{{}, true}));
    endInsertRows();
    return 0;
}

void TQueryResultModel::DeleteRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    if (IsInsertedRow(row)) {
        beginRemoveRows(QModelIndex(), row, row);
        inserted_.erase(inserted_.begin() + row);
        endRemoveRows();
        return;
    }
    deleted_.insert(StoreRow(row));
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

std::vector<TGridStatement> TQueryResultModel::PendingStatements(const TGridUpdateSql& sql) const {
    std::vector<TGridStatement> statements;
    for (std::size_t row : deleted_) statements.push_back(sql.Delete(rows_->Row(row)));
    for (const auto& [row, values] : changed_) {
        if (deleted_.count(row) > 0) continue;
        TResultRowStore::TRow read = rows_->Row(row);
        TGridStatement update = sql.Update(read, values);
        if (!update.Empty()) statements.push_back(std::move(update));
    }
    // The oldest insert first, as the user made them.
    for (auto row = inserted_.rbegin(); row != inserted_.rend(); ++row) statements.push_back(sql.Insert(*row));
    return statements;
}

void TQueryResultModel::CancelEdits() {
    if (!inserted_.empty()) {
        beginRemoveRows(QModelIndex(), 0, static_cast<int>(inserted_.size()) - 1);
        inserted_.clear();
        endRemoveRows();
    }
    changed_.clear();
    deleted_.clear();
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

bool TQueryResultModel::IsNull(int row, int column) const { return Cell(row, column).Null; }

QString TQueryResultModel::CopyText(int row, int column) const {
    const TResultRowStore::TCell& cell = Cell(row, column);
    return cell.Null ? QString() : QString::fromStdString(cell.Text);
}

std::string TQueryResultModel::Value(int row, int column) const { return Cell(row, column).Text; }

bool TQueryResultModel::IsBinary(int column) const {
    return kinds_.at(static_cast<std::size_t>(column)) == TColumnKind::Binary;
}

bool TQueryResultModel::OpensInViewer(int column) const {
    const std::string& type = typeNames_.at(static_cast<std::size_t>(column));
    return type == "ftMemo" || type == "ftWideMemo" || type == "ftVarBytes" || type == "ftBlob";
}

bool TQueryResultModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && !AllFetched(); }

void TQueryResultModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || AllFetched()) return;
    try {
        ReadBlock();
    } catch (const std::exception& error) {
        // Called from the view's event handling: report, do not throw.
        failed_ = true;
        if (OnError) OnError(error.what());
    }
}

std::string_view TQueryResultModel::ShownValue(int column, std::string_view text) const {
    // The query gives a date the midnight of a date and time, which the
    // conversion types by; a person reads it, edits and copies it as a date.
    constexpr std::string_view kMidnight = "T00:00:00";
    if (typeNames_[static_cast<std::size_t>(column)] == "ftDate" && text.ends_with(kMidnight)) {
        text.remove_suffix(kMidnight.size());
    }
    return text;
}

void TQueryResultModel::ReadBlock() {
    std::vector<TResultRowStore::TRow> block;
    while (!AllFetched() && static_cast<int>(block.size()) < kBlockRows) {
        TResultRowStore::TRow row(headers_.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            int column = static_cast<int>(i);
            row[i].Null = query_->IsNull(column);
            if (row[i].Null) continue;
            row[i].Text = ShownValue(column, query_->AsText(column));
            // What the text leaves out still finds the row when it is a key.
            row[i].Exact = query_->FullerText(column);
        }
        block.push_back(std::move(row));
        query_->Next();
    }
    // Past the last row the query keeps nothing the grid needs, but holds
    // the driver's copies of that row (a long value two or three times
    // over) and a session of the server's: both go now, not with the grid.
    if (query_->Active() && query_->Eof()) query_->Close();
    if (block.empty()) return;
    // A grid shows at most INT_MAX rows; the query stays open beyond them.
    std::size_t room = static_cast<std::size_t>(std::numeric_limits<int>::max()) - rows_->RowCount();
    if (block.size() > room) block.resize(room);
    if (block.empty()) {
        failed_ = true;
        return;
    }
    // The rows go into the store first; the grid hears of those kept, so a
    // block that cannot be kept (a full disk) ends reading with the rows
    // before it still shown.
    std::size_t before = rows_->RowCount();
    std::exception_ptr failure;
    try {
        for (auto& row : block) rows_->Append(std::move(row));
    } catch (...) {
        failure = std::current_exception();
    }
    if (rows_->RowCount() > before) {
        const int above = static_cast<int>(inserted_.size());
        beginInsertRows(QModelIndex(), above + shownRows_, above + static_cast<int>(rows_->RowCount()) - 1);
        shownRows_ = static_cast<int>(rows_->RowCount());
        endInsertRows();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace stilbrook
