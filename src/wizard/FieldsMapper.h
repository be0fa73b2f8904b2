#pragma once

#include <memory>
#include <string>

#include "wizard/FieldMapUIPackage.h"
#include "wizard/MongoCollectionFieldMapController.h"

namespace stilbrook {

class TDestOptions;
class TMongoCollectionItemMapDestColumnOptions;
class TModalForm;
class TSourceOptions;

/// The Map Fields dialog of one table of a tables-to-collections session:
/// it shows the table's stored map (or the automatic one) for the table's
/// current collection and stores the map the user confirms.
class TFieldsMapper {
public:
    /// The dialog and its controller are made once and serve every table.
    TFieldsMapper(TSourceOptions& source, TDestOptions& dest, TMongoCollectionItemMapDestColumnOptions& maps);
    ~TFieldsMapper();

    /// The automatic map of the current table and collection, stored.
    void StoreAutomaticMap(const std::string& sourceName);
    /// Shows the dialog for the table; OK stores its map. False on Cancel.
    bool Execute(const std::string& sourceName);

    TModalForm& Dialog() const { return *dialog_; }

private:
    void EnsureBound();

    TSourceOptions& source_;
    TDestOptions& dest_;
    TMongoCollectionItemMapDestColumnOptions& maps_;
    std::unique_ptr<TModalForm> dialog_;
    TFieldMapUIPackage package_;
    TMongoCollectionFieldMapController controller_;
    bool bound_ = false;
};

}  // namespace stilbrook
