#pragma once

#include <memory>

class QWidget;

namespace stilbrook {

class TCreateTableDlg;
class TTableCreateHelper;
class TTableCreator;
class TUniDBDictionary;

/// One showing of the create-table dialog for a new table: the dialog (its
/// own), the source dictionary for the schemas and the helper's starting
/// name and columns.
class TCreateTableCommand {
public:
    explicit TCreateTableCommand(QWidget* parent);
    ~TCreateTableCommand();

    void SetDictionary(TUniDBDictionary& dictionary) { dictionary_ = &dictionary; }
    void SetHelper(const TTableCreateHelper& helper) { helper_ = &helper; }
    TCreateTableDlg& Dialog() { return *dialog_; }

    /// Fills the dialog through `creator` and shows it modally; true when a
    /// table was created.
    bool Execute(TTableCreator& creator);

private:
    std::unique_ptr<TCreateTableDlg> dialog_;
    TUniDBDictionary* dictionary_ = nullptr;
    const TTableCreateHelper* helper_ = nullptr;
};

}  // namespace stilbrook
