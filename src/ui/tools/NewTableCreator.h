#pragma once

#include <memory>
#include <string>

class QWidget;

namespace stilbrook {

class TCreateTableCommand;
class TSqlExecutor;
class TTableCreateHelper;
class TTableCreator;
class TUniDBObjectFactory;

/// Creates one new table on the source database through the create-table
/// dialog: the source's dictionary and statement executor, and a table
/// creator of the source's kind.
class TNewTableCreator {
public:
    TNewTableCreator(TUniDBObjectFactory& factory, QWidget* parent);
    ~TNewTableCreator();

    /// Shows the dialog; true when a table was created.
    bool Execute();
    /// The table's name as the dialog last held it.
    const std::string& TableName() const { return tableName_; }
    TCreateTableCommand& Command() { return *command_; }

private:
    TUniDBObjectFactory& factory_;
    std::unique_ptr<TCreateTableCommand> command_;
    std::unique_ptr<TTableCreateHelper> helper_;
    TSqlExecutor* executor_ = nullptr;
    std::unique_ptr<TTableCreator> creator_;
    std::string tableName_;
};

}  // namespace stilbrook
