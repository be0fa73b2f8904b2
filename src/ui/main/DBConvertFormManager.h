#pragma once

#include <string>

#include "ui/main/MDIFormManager.h"
#include "ui/main/TreeIcons.h"

namespace stilbrook {

class TSqlForm;
class TUniConnection;

/// The SQL windows on the source connection.
class TDBConvertFormManager : public TMDIFormManager {
public:
    TDBConvertFormManager(TMDIPager& pager, TUniConnection& connection)
        : TMDIFormManager(pager), connection_(connection) {}

    /// An empty SQL window captioned prefix + " Query".
    TSqlForm& NewSqlWindow(const std::string& prefix);
    /// The file loaded, captioned prefix + " " + the file's name.
    TSqlForm& OpenSqlFile(const std::string& fileName, const std::string& prefix);
    /// The statement, run at once, captioned prefix + " " + the statement.
    TSqlForm& ShowSqlData(const std::string& statement, const std::string& prefix);

private:
    TSqlForm& NewWindow(const std::string& caption);

    TUniConnection& connection_;
    TTreeIcons icons_;
};

}  // namespace stilbrook
