#include "ui/tools/NewTableCreator.h"

#include "sqlserver/TableCreator.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"
#include "tools/TableCreateHelper.h"
#include "ui/tools/CreateTableCommand.h"
#include "ui/tools/CreateTableDlg.h"

namespace stilbrook {

TNewTableCreator::TNewTableCreator(TUniDBObjectFactory& factory, QWidget* parent)
    : factory_(factory),
      command_(std::make_unique<TCreateTableCommand>(parent)),
      helper_(std::make_unique<TTableCreateHelper>()) {}

TNewTableCreator::~TNewTableCreator() = default;

bool TNewTableCreator::Execute() {
    command_->SetDictionary(dynamic_cast<TUniDBDictionary&>(factory_.Dictionary()));
    command_->SetHelper(*helper_);
    executor_ = &factory_.Executor();
    creator_ = factory_.NewTableCreator();
    creator_->SetExecutor(executor_);
    const bool created = command_->Execute(*creator_);
    tableName_ = command_->Dialog().TableName();
    return created;
}

}  // namespace stilbrook
