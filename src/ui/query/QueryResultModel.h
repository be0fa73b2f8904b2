#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ColumnKind.h"
#include "tools/ResultRowStore.h"

namespace stilbrook {

class TUniQuery;

/// The rows of an open query for a grid, read in blocks as the view
/// scrolls to them rather than all at once, so a large result opens at
/// once; the rows read are kept in a TResultRowStore, so memory stays flat
/// while the user scrolls through millions of them. NULL shows as a greyed
/// "NULL"; numbers are right-aligned.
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
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    /// Whether every row of the result has been read (or reading failed).
    bool AllFetched() const;
    /// Reads the rest of the result.
    void FetchAll();
    bool IsNull(int row, int column) const;
    /// A value as Copy gives it: its text, nothing for NULL.
    QString CopyText(int row, int column) const;
    /// Whether a click on the column's cells shows them in the text viewer:
    /// long texts, and variable-length binary values (as hexadecimal).
    bool OpensInViewer(int column) const;

    /// Receives the message when reading a further block fails; the rows
    /// read so far stay.
    std::function<void(const std::string& message)> OnError;

private:
    const TResultRowStore::TCell& Cell(int row, int column) const;
    void ReadBlock();

    std::unique_ptr<TUniQuery> query_;
    std::vector<QString> headers_;
    std::vector<TColumnKind> kinds_;
    std::vector<std::string> typeNames_;
    std::unique_ptr<TResultRowStore> rows_;
    int shownRows_ = 0;
    bool failed_ = false;
};

}  // namespace stilbrook
