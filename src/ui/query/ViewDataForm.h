#pragma once

#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class QTableView;

namespace stilbrook {

class TDBHelper;
class TDialogLayout;
class TQueryResultModel;
class TUniConnection;
class TUniDBObjectFactory;

/// "View Data": the rows of one select on the source database in a
/// read-only grid, with a record navigator and the record count. Rows are
/// read 50 at a time as the grid scrolls to them.
class TViewDataForm : public QDialog {
public:
    static constexpr int kFetchRows = 50;

    explicit TViewDataForm(QWidget* parent = nullptr);
    ~TViewDataForm() override;

    void SetSource(TUniDBObjectFactory& factory);
    /// Opens the statement and shows the window modally; an error opening
    /// it reaches the caller.
    void ShowSelect(const std::string& statement);
    /// Opens the statement without showing the window.
    void Open(const std::string& statement);

    /// "<n> Records" when the statement could be counted, else empty.
    QString CountText() const;
    TQueryResultModel* Model() const { return model_; }
    QTableView& Grid() const { return *grid_; }

    /// The record navigator: the grid's current row moves.
    void First();
    void Prior();
    void Next();
    void Last();

    /// The rows of a source table, from the wizard's item map.
    static void ShowTable(const std::string& schema, const std::string& table);

private:
    void MoveTo(int row);

    TUniConnection* connection_ = nullptr;
    std::unique_ptr<TDBHelper> helper_;
    QTableView* grid_ = nullptr;
    QLabel* count_ = nullptr;
    TQueryResultModel* model_ = nullptr;
    std::unique_ptr<TDialogLayout> layout_;
};

}  // namespace stilbrook
