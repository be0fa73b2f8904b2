#pragma once

#include <memory>

#include "session/ConvertSession.h"
#include "session/ConvertSessionObjectFactory.h"
#include "session/ConvertTypeOptions.h"
#include "session/DestSetOptions.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SourceSetOptions.h"
#include "session/TableSourceOptions.h"

namespace stilbrook::test {

/// A new table-to-collection session of dbo.customers, every column
/// selected, into the collection "customers", read from whatever source
/// the factory's stores point at.
inline std::unique_ptr<TConvertSession> CustomersToCollectionSession(TConvertSessionObjectFactory& factory) {
    auto session = factory.NewSession(TConvertTypeOptions("TableToMongoCollection"));
    auto& source = dynamic_cast<TTableSourceOptions&>(session->SourceSet().SourceOptions());
    source.SetSchema("dbo");
    source.SetItemName("customers");
    source.Refresh();
    source.SelectAllColumns();
    auto& dest = dynamic_cast<TMongoCollectionDestOptions&>(session->DestSet().DestOptions());
    dest.Collection = "customers";
    dest.FieldNames = source.AllColumns;
    return session;
}

}  // namespace stilbrook::test
