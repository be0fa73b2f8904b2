/*
 * Checks that a dictionary and a helper were set, then fills the create-table dialog from them and
 * runs it.
 */
#include "ui/tools/CreateTableCommand.h"

#include "platform/Exceptions.h"
#include "tools/TableCreateHelper.h"
#include "ui/tools/CreateTableDlg.h"

namespace stilbrook {

TCreateTableCommand::TCreateTableCommand(QWidget* parent) : dialog_(std::make_unique<TCreateTableDlg>(parent)) {}

TCreateTableCommand::~TCreateTableCommand() = default;

bool TCreateTableCommand::Execute(TTableCreator& creator) {
    if (dictionary_ == nullptr || helper_ == nullptr) {
        throw EStilbrook("The create-table command has no dictionary or helper.");
    }
    // The creator goes first because the dialog's SetTableName and FillColumns throw without one.
    // SetColumns only stores the list that FillColumns then shows.
    dialog_->UseCreator(creator);
    dialog_->ShowSchemas(*dictionary_);
    dialog_->SetTableName(helper_->TableName);
    dialog_->SetColumns(helper_->Columns);
    dialog_->FillColumns();
    dialog_->exec();
    return dialog_->Result();
}

}  // namespace stilbrook
