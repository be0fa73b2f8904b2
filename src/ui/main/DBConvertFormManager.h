#pragma once

#include <memory>
#include <string>

#include "ui/main/MDIFormManager.h"
#include "ui/main/TreeIcons.h"

namespace stilbrook {

class TDBHelper;
class TSqlForm;
class TUniDBObjectFactory;

/// The SQL windows on the source connection.
class TDBConvertFormManager : public TMDIFormManager {
public:
    TDBConvertFormManager(TMDIPager& pager, TUniDBObjectFactory& source);
    ~TDBConvertFormManager() override;

    /// An empty SQL window captioned prefix + " Query".
    TSqlForm& NewSqlWindow(const std::string& prefix);
    /// The file loaded, captioned prefix + " " + the file's name.
    TSqlForm& OpenSqlFile(const std::string& fileName, const std::string& prefix);
    /// The statement, run at once, captioned prefix + " " + the statement.
    TSqlForm& ShowSqlData(const std::string& statement, const std::string& prefix);

private:
    TSqlForm& NewWindow(const std::string& caption);

    TUniDBObjectFactory& source_;
    std::unique_ptr<TDBHelper> helper_;
    TTreeIcons icons_;
};

}  // namespace stilbrook
