#pragma once

#include <string>

#include "engine/TableStruct.h"

namespace stilbrook {

class TDBObjectFactory;

/// The table structure of table and query sources, read from the source
/// database through the database object factory.
class TDBTableStruct : public TTableStruct {
public:
    explicit TDBTableStruct(TDBObjectFactory& factory);

    /// Reads the database types of schema.table from the dictionary and the
    /// field names and data-access types from an empty select of the table.
    void FillStruct();
    /// Runs `sql` and records the names and data-access types of its columns;
    /// every field becomes selected.
    void FetchFieldNamesAndTypes(const std::string& sql);

private:
    TDBObjectFactory& factory_;
};

}  // namespace stilbrook
