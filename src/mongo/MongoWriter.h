#pragma once

#include <string>
#include <vector>

#include "engine/DataWriter.h"

namespace stilbrook {

/// The writer of a collection destination: one document per row into one
/// collection. One writer serves every item of a session, so what it learns
/// about each field is kept across items.
class TMongoWriter : public TDataWriter {
public:
    virtual void SetCollection(const std::string& collection) = 0;
    /// "Append" or "Replace"; empty counts as append.
    virtual void SetLoadType(const std::string& loadType) = 0;
    /// The field names by column index; starts a new empty document.
    virtual void SetFieldNames(const std::vector<std::string>& fieldNames) = 0;
};

}  // namespace stilbrook
