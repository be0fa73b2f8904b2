#include "sqlserver/DBDictionary.h"

#include "sqlserver/DBHelper.h"

namespace stilbrook {

std::string TDBDictionary::GetSelectAllSql(const std::string& schema,
                                           const std::string& table) const {
    return "select * from " + Helper().QualifiedName(schema, table);
}

}  // namespace stilbrook
