#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "embed/Embedding.h"
#include "sqlserver/DBDictionary.h"

namespace stilbrook {

class TTableInfo;

/// What the embedded tables page asks of the source catalogue: a table's
/// columns and primary key, its foreign keys both ways, and from those the
/// embeddings a table's node can take. Each table is read once and kept:
/// the page is rebuilt on every edit, the catalogue stays as it was.
class TEmbedCatalogue {
public:
    explicit TEmbedCatalogue(TDBDictionary& dictionary);
    ~TEmbedCatalogue();

    std::vector<std::string> Columns(const std::string& schema, const std::string& table);
    std::vector<std::string> PrimaryKey(const std::string& schema, const std::string& table);
    const TDBDictionary::TTableForeignKeys& ForeignKeys(const std::string& schema, const std::string& table);
    /// "schema.table" of every table of the schema.
    std::vector<std::string> Tables(const std::string& schema);

    /// The embeddings the catalogue gives a node of `table`: each table that
    /// references it as an array, each table it references as a document,
    /// and through each referencing table that also references another, that
    /// other as many-to-many. Their field, join, order and key are the
    /// defaults; their collection and parent are the caller's to set.
    std::vector<TEmbedding> Offered(const std::string& schema, const std::string& table);

    /// The defaults of one embedding along a foreign key.
    TEmbedding ArrayOf(const TForeignKey& referencing);
    TEmbedding DocumentOf(const TForeignKey& held);
    TEmbedding ManyToManyOf(const TForeignKey& toParent, const TForeignKey& toOther);

private:
    const TTableInfo& Info(const std::string& schema, const std::string& table);
    /// The table's primary key without the join's columns.
    std::vector<std::string> OrderOf(const TEmbedding& embedding);

    TDBDictionary& dictionary_;
    std::map<std::string, std::unique_ptr<TTableInfo>> infos_;
    std::map<std::string, TDBDictionary::TTableForeignKeys> keys_;
};

}  // namespace stilbrook
