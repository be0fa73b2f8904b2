#include "ui/query/QueryResultModel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

#include <exception>
#include <limits>

#include "sqlserver/UniQuery.h"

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
    return parent.isValid() ? 0 : shownRows_;
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole: {
            const TResultRowStore::TCell& cell = Cell(index.row(), index.column());
            return cell.Null ? QStringLiteral("NULL") : QString::fromStdString(cell.Text);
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
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return headers_.at(static_cast<std::size_t>(section));
}

bool TQueryResultModel::AllFetched() const { return failed_ || !query_->Active() || query_->Eof(); }

void TQueryResultModel::FetchAll() {
    while (canFetchMore(QModelIndex())) fetchMore(QModelIndex());
}

const TResultRowStore::TCell& TQueryResultModel::Cell(int row, int column) const {
    return rows_->Row(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
}

bool TQueryResultModel::IsNull(int row, int column) const { return Cell(row, column).Null; }

QString TQueryResultModel::CopyText(int row, int column) const {
    const TResultRowStore::TCell& cell = Cell(row, column);
    return cell.Null ? QString() : QString::fromStdString(cell.Text);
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

void TQueryResultModel::ReadBlock() {
    std::vector<TResultRowStore::TRow> block;
    while (!AllFetched() && static_cast<int>(block.size()) < kBlockRows) {
        TResultRowStore::TRow row(headers_.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            int column = static_cast<int>(i);
            row[i].Null = query_->IsNull(column);
            if (!row[i].Null) row[i].Text = query_->AsText(column);
        }
        block.push_back(std::move(row));
        query_->Next();
    }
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
        beginInsertRows(QModelIndex(), shownRows_, static_cast<int>(rows_->RowCount()) - 1);
        shownRows_ = static_cast<int>(rows_->RowCount());
        endInsertRows();
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace stilbrook
