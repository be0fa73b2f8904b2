#include "ui/query/QueryResultModel.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

#include <exception>

#include "sqlserver/UniQuery.h"

namespace stilbrook {

TQueryResultModel::TQueryResultModel(std::unique_ptr<TUniQuery> query, QObject* parent)
    : QAbstractTableModel(parent), query_(std::move(query)) {
    for (int i = 0; i < query_->FieldCount(); ++i) {
        headers_.push_back(QString::fromStdString(query_->FieldName(i)));
        kinds_.push_back(query_->FieldKind(i));
        typeNames_.push_back(query_->FieldTypeName(i));
    }
    ReadBlock();
}

TQueryResultModel::~TQueryResultModel() = default;

int TQueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TQueryResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant TQueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const TCell& cell = rows_[static_cast<std::size_t>(index.row())][static_cast<std::size_t>(index.column())];
    switch (role) {
        case Qt::DisplayRole:
            return cell.Null ? QStringLiteral("NULL") : cell.Text;
        case Qt::ForegroundRole:
            if (cell.Null) return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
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

bool TQueryResultModel::IsNull(int row, int column) const {
    return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)).Null;
}

QString TQueryResultModel::CopyText(int row, int column) const {
    const TCell& cell = rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column));
    return cell.Null ? QString() : cell.Text;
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
    std::vector<std::vector<TCell>> block;
    while (!AllFetched() && static_cast<int>(block.size()) < kBlockRows) {
        std::vector<TCell> row(headers_.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            int column = static_cast<int>(i);
            row[i].Null = query_->IsNull(column);
            if (!row[i].Null) {
                std::string_view text = query_->AsText(column);
                row[i].Text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            }
        }
        block.push_back(std::move(row));
        query_->Next();
    }
    if (block.empty()) return;
    int first = static_cast<int>(rows_.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(block.size()) - 1);
    for (auto& row : block) rows_.push_back(std::move(row));
    endInsertRows();
}

}  // namespace stilbrook
