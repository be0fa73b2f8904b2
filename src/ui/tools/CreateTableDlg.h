#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ui {
class TCreateTableDlg;
}

class QTableWidget;
class QTableWidgetItem;
class QsciScintilla;

namespace stilbrook {

class TDialogLayout;
class TGridComboDelegate;
class TSqlMessageForm;
class TTableCreator;
class TTableDesign;
class TTableInfo;
class TUniDBDictionary;
struct TDesignProblem;

/// "Create Table": designs a new table of the source database (columns with
/// type, default and flags, indexes), shows the CREATE statements the
/// table creator builds for it, and creates it. Made view-only, the same
/// dialog shows the structure of an existing table and OK only closes.
/// The names, types and statements are the table creator's; the dialog
/// moves the grids' rows to and from a `TTableDesign`.
class TCreateTableDlg : public QDialog {
public:
    /// Columns of the column grid, in their order.
    enum TColumn { kFieldName, kDataType, kDefault, kNotNull, kPrimaryKey, kAutoIncrement };
    /// Columns of the index grid.
    enum TIndexColumn { kIndexName, kIndexColumns, kIndexType };

    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    /// The creator whose types, names and statements the dialog uses (not owned).
    void UseCreator(TTableCreator& creator);
    /// Hides the insert and delete buttons of both grids; OK only closes.
    void SetViewOnly(bool viewOnly);
    bool ViewOnly() const { return viewOnly_; }
    /// Lists the schemas (shown only for a database kind with schemas) and
    /// selects the dictionary's current schema, else its default one.
    void ShowSchemas(TUniDBDictionary& dictionary);
    /// The creator's form of `name`.
    void SetTableName(const std::string& name);
    /// The name=type columns `FillColumns` shows.
    void SetColumns(std::vector<std::pair<std::string, std::string>> columns);
    /// Both grids emptied, then one row per listed column; "Auto Detect".
    void FillColumns();
    /// An existing table's columns, flags and indexes.
    void ShowTable(const TTableInfo& info);
    /// The table info the grids describe, for the creator.
    std::unique_ptr<TTableInfo> Design() const;
    /// The grids as they stand.
    TTableDesign ReadDesign() const;

    /// The grid operations of the buttons and the field-type mode.
    void InsertColumn();
    void DeleteColumn();
    void InsertIndex();
    void DeleteIndex();
    void FieldTypeModeChanged();
    void ViewSql();
    void ViewForm();
    /// Checks the design and creates the table (closes in view mode).
    void Ok();

    /// True once a table was created.
    bool Result() const { return result_; }
    /// The table created (or designed), as typed.
    std::string TableName() const;
    TSqlMessageForm& SqlMessageForm() { return *sqlMessage_; }
    QTableWidget& ColumnGrid() const;
    QTableWidget& IndexGrid() const;
    QString SqlText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Size and column widths, kept from one showing to the next.
    void SetUpGrids();
    void ConnectControls();
    void WriteDesign(const TTableDesign& design);
    void AddColumnRow(int row);
    void AddIndexRow(int row);
    void InsertRow(QTableWidget& grid, const std::function<void(int)>& add);
    void DeleteRow(QTableWidget& grid, const QString& noSelection);
    void ColumnChanged(QTableWidgetItem* item);
    void ShowProblem(const TDesignProblem& problem);
    void Create();
    TTableCreator& Creator() const;

    std::unique_ptr<Ui::TCreateTableDlg> ui_;
    std::unique_ptr<TDialogLayout> layout_;
    QsciScintilla* sqlEditor_ = nullptr;
    TGridComboDelegate* typeDelegate_ = nullptr;
    TGridComboDelegate* kindDelegate_ = nullptr;
    TTableCreator* creator_ = nullptr;
    bool viewOnly_ = false;
    std::vector<std::pair<std::string, std::string>> columns_;
    /// The design last given to the creator, which keeps a pointer to it.
    std::unique_ptr<TTableInfo> design_;
    TSqlMessageForm* sqlMessage_ = nullptr;
    bool result_ = false;
    bool centred_ = false;
};

}  // namespace stilbrook
