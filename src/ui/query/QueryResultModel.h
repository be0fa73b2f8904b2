#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ColumnKind.h"
#include "tools/ResultRowStore.h"

namespace stilbrook {

class TGridUpdateSql;
struct TGridStatement;
class TUniQuery;

/// The rows of an open query for a grid, read in blocks as the view
/// scrolls to them rather than all at once, so a large result opens at
/// once; the rows read are kept in a TResultRowStore, so memory stays flat
/// while the user scrolls through millions of them. NULL shows as a greyed
/// "NULL"; numbers are right-aligned; a long value shows cut, with its size
/// (see TCellText), while Copy and the text viewer take it whole.
///
/// When made editable, edits are cached over the rows read, the store
/// itself staying as read: changed rows keep their new values beside it,
/// deleted rows are only marked (struck through) and inserted rows are
/// shown above the rows read, until the edits are written back or
/// cancelled. An edited value of "" is NULL except in a text column;
/// a NULL value (an invalid QVariant) is always NULL.
class TQueryResultModel : public QAbstractTableModel {
public:
    static constexpr int kBlockRows = 256;

    /// Takes over an opened query and reads its first block.
    explicit TQueryResultModel(std::unique_ptr<TUniQuery> query, QObject* parent = nullptr);
    ~TQueryResultModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    /// Whether every row of the result has been read (or reading failed).
    bool AllFetched() const;
    /// Reads the rest of the result.
    void FetchAll();
    bool IsNull(int row, int column) const;
    /// A value as Copy gives it: its text, nothing for NULL.
    QString CopyText(int row, int column) const;
    /// The whole value as read (binary values in hexadecimal); empty for NULL.
    std::string Value(int row, int column) const;
    /// Whether a click on the column's cells shows them in the text viewer:
    /// long texts, and variable-length binary values (as hexadecimal).
    bool OpensInViewer(int column) const;

    void SetEditable(bool editable) { editable_ = editable; }
    bool Editable() const { return editable_; }
    /// Adds an empty row at the top; returns its row.
    int InsertRow();
    /// Drops an inserted row, marks a row read as deleted.
    void DeleteRow(int row);
    bool IsDeleted(int row) const;
    bool IsInsertedRow(int row) const { return row >= 0 && row < static_cast<int>(inserted_.size()); }
    bool HasEdits() const { return !inserted_.empty() || !changed_.empty() || !deleted_.empty(); }
    /// The statements that write the edits back: deletes, updates, inserts.
    /// Each finds its row by the key as read, whole.
    std::vector<TGridStatement> PendingStatements(const TGridUpdateSql& sql) const;
    /// Forgets every edit; the rows show as read.
    void CancelEdits();

    /// Receives the message when reading a further block fails; the rows
    /// read so far stay.
    std::function<void(const std::string& message)> OnError;

private:
    const TResultRowStore::TCell& Cell(int row, int column) const;
    /// Whether the row's values may be changed at all (see `flags` for typing).
    bool CanChange(const QModelIndex& index) const;
    bool IsBinary(int column) const;
    std::size_t StoreRow(int row) const { return static_cast<std::size_t>(row) - inserted_.size(); }
    TResultRowStore::TRow EditedRow(int row) const;
    bool IsChanged(int row, int column) const;
    void ReadBlock();
    std::string_view ShownValue(int column, std::string_view text) const;

    std::unique_ptr<TUniQuery> query_;
    std::vector<QString> headers_;
    std::vector<TColumnKind> kinds_;
    std::vector<std::string> typeNames_;
    std::unique_ptr<TResultRowStore> rows_;
    int shownRows_ = 0;
    bool failed_ = false;
    bool editable_ = false;
    std::vector<TResultRowStore::TRow> inserted_;
    std::map<std::size_t, TResultRowStore::TRow> changed_;
    std::set<std::size_t> deleted_;
};

}  // namespace stilbrook
