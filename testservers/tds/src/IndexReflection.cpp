#include "IndexReflection.h"

#include <algorithm>
#include <map>
#include <optional>

#include "SqlToken.h"

namespace stilbrook::tds {

namespace {

struct Meta {
    std::string name;
    std::string kind;  // PK, UQ, IX
    bool clustered = false;
    std::string included;  // comma-separated column names
};

// Copies the text, because SQLite's pointer dies at the next step; NULL becomes an empty string.
std::string Text(sqlite3_stmt* s, int col) {
    auto p = sqlite3_column_text(s, col);
    return p ? reinterpret_cast<const char*>(p) : "";
}

// Rowid order matters: unique constraints are later paired with these rows by position.
std::vector<Meta> ReadMeta(const Database& db, const std::string& schema, const std::string& table) {
    Statement s = db.Prepare("SELECT index_name, kind, is_clustered, included_columns FROM " + SqlToken::Quote(schema) +
                             "." + Database::kIndexTable + " WHERE table_name = ?1 ORDER BY rowid");
    sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<Meta> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out.push_back({Text(s.get(), 0), Text(s.get(), 1), sqlite3_column_int(s.get(), 2) != 0, Text(s.get(), 3)});
    return out;
}

// Maps lower-cased column names to ids counted from 1, while SQLite's cid counts from 0. As a side
// result pkColumns receives the key in key order, not table order: for columns a, b with PRIMARY
// KEY (b, a) it becomes 2, 1.
std::map<std::string, int> ColumnIds(const Database& db, const std::string& schema, const std::string& table,
                                     std::vector<int>& pkColumns) {
    Statement s = db.Prepare("SELECT cid, name, pk FROM pragma_table_info(?1, ?2) ORDER BY pk");
    sqlite3_bind_text(s.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    std::map<std::string, int> ids;
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        int id = sqlite3_column_int(s.get(), 0) + 1;
        ids[SqlToken::Lower(Text(s.get(), 1))] = id;
        // pk is the column's position within the key, and 0 outside it.
        if (sqlite3_column_int(s.get(), 2) > 0) pkColumns.push_back(id);
    }
    return ids;
}

// The key = 1 filter drops the trailing columns, such as the rowid, that SQLite stores in an index
// to locate the row.
std::vector<IndexReflection::Column> KeyColumns(const Database& db, const std::string& schema, const std::string& index) {
    Statement s = db.Prepare("SELECT cid, \"desc\" FROM pragma_index_xinfo(?1, ?2) WHERE key = 1 ORDER BY seqno");
    sqlite3_bind_text(s.get(), 1, index.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s.get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<IndexReflection::Column> out;
    while (sqlite3_step(s.get()) == SQLITE_ROW)
        out.push_back({sqlite3_column_int(s.get(), 0) + 1, sqlite3_column_int(s.get(), 1) != 0, false});
    return out;
}

// Appends included columns after the key columns, in list order. A name that matches no column is
// skipped, and an empty list adds nothing.
void AddIncluded(IndexReflection::Index& index, const std::string& list, const std::map<std::string, int>& ids) {
    size_t start = 0;
    while (start < list.size()) {
        size_t comma = list.find(',', start);
        std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto it = ids.find(SqlToken::Lower(name));
        if (it != ids.end()) index.columns.push_back({it->second, false, true});
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

// The result points into meta, so the vector must not change while it is in use; null means no row
// has that name.
const Meta* FindMeta(const std::vector<Meta>& meta, const std::string& name) {
    for (const auto& m : meta)
        if (SqlToken::EqualsIgnoreCase(m.name, name)) return &m;
    return nullptr;
}

}  // namespace

std::vector<IndexReflection::Index> IndexReflection::Describe(const Database& db, const std::string& schema,
                                                              const std::string& table) {
    std::vector<Meta> meta = ReadMeta(db, schema, table);
    std::vector<int> pkColumns;
    auto ids = ColumnIds(db, schema, table, pkColumns);
    std::vector<const Meta*> uniqueNames;
    const Meta* pkMeta = nullptr;
    for (const auto& m : meta) {
        if (m.kind == "PK") pkMeta = &m;
        if (m.kind == "UQ") uniqueNames.push_back(&m);
    }

    std::vector<Index> out;
    bool sawPk = false;
    size_t uniqueSeen = 0;
    Statement list = db.Prepare("SELECT name, \"unique\", origin FROM pragma_index_list(?1, ?2) ORDER BY name");
    sqlite3_bind_text(list.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(list.get(), 2, schema.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(list.get()) == SQLITE_ROW) {
        Index ix;
        std::string sqliteName = Text(list.get(), 0);
        std::string origin = Text(list.get(), 2);
        ix.unique = sqlite3_column_int(list.get(), 1) != 0;
        ix.columns = KeyColumns(db, schema, sqliteName);
        if (origin == "pk") {
            sawPk = true;
            ix.primaryKey = true;
            ix.name = pkMeta ? pkMeta->name : "PK__" + table;
            // Type 1 is clustered and 2 nonclustered. A primary key without a metadata row counts
            // as clustered.
            ix.type = !pkMeta || pkMeta->clustered ? 1 : 2;
        } else if (origin == "u") {
            ix.uniqueConstraint = true;
            // SQLite's automatic index names do not carry the constraint name, so the first such
            // index takes the first UQ row, the second the next, and so on.
            const Meta* m = uniqueSeen < uniqueNames.size() ? uniqueNames[uniqueSeen] : nullptr;
            // Incremented before the fallback name is built, so those names count from 1, as in
            // UQ__T__1.
            ++uniqueSeen;
            ix.name = m ? m->name : "UQ__" + table + "__" + std::to_string(uniqueSeen);
            ix.type = m && m->clustered ? 1 : 2;
        } else {
            const Meta* m = FindMeta(meta, sqliteName);
            ix.name = sqliteName;
            ix.type = m && m->clustered ? 1 : 2;
            if (m) AddIncluded(ix, m->included, ids);
        }
        out.push_back(std::move(ix));
    }
    if (!sawPk && !pkColumns.empty()) {
        // An INTEGER PRIMARY KEY is SQLite's rowid and has no index of its own.
        Index ix;
        ix.primaryKey = ix.unique = true;
        ix.name = pkMeta ? pkMeta->name : "PK__" + table;
        ix.type = !pkMeta || pkMeta->clustered ? 1 : 2;
        for (int c : pkColumns) ix.columns.push_back({c, false, false});
        out.push_back(std::move(ix));
    }
    // Clustered first, then primary key, then unique constraints, then the rest; the flags are
    // negated because false sorts before true. Stability keeps the query's name order among
    // equals.
    std::stable_sort(out.begin(), out.end(), [](const Index& a, const Index& b) {
        return std::make_tuple(a.type, !a.primaryKey, !a.uniqueConstraint) <
               std::make_tuple(b.type, !b.primaryKey, !b.uniqueConstraint);
    });
    bool clustered = !out.empty() && out.front().type == 1;
    // Without a clustered index the table is a heap, shown as a nameless entry of type 0 at the
    // front, even when the table has no indexes.
    if (!clustered) out.insert(out.begin(), Index{"", 0, 0, false, false, false, {}});
    // Index id 1 belongs to the clustered index alone; others count from 2.
    int next = 2;
    // A clustered key with two other indexes gets 1, 2, 3; a heap with two gets 0, 2, 3.
    for (auto& ix : out) ix.indexId = ix.type == 2 ? next++ : ix.type;
    return out;
}

}  // namespace stilbrook::tds
