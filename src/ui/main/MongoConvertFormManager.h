#pragma once

#include <string>

#include "ui/main/MDIFormManager.h"
#include "ui/main/TreeIcons.h"

namespace stilbrook {

class TMongoConnection;
class TMongoQueryForm;

/// The MongoDB query windows on the target connection.
class TMongoConvertFormManager : public TMDIFormManager {
public:
    TMongoConvertFormManager(TMDIPager& pager, TMongoConnection& connection)
        : TMDIFormManager(pager), connection_(connection) {}

    /// An empty query window captioned prefix + " Query".
    TMongoQueryForm& NewMongoQueryWindow(const std::string& prefix);
    /// The query, run at once, captioned prefix + " " + the query.
    TMongoQueryForm& ShowMongoQuery(const std::string& query, const std::string& prefix);

private:
    TMongoQueryForm& NewWindow(const std::string& caption);

    TMongoConnection& connection_;
    TTreeIcons icons_;
};

}  // namespace stilbrook
