#include "DdlTranslator.h"

#include <cstdio>

#include "SqlError.h"
#include "TemporalValue.h"
#include "SqlType.h"

namespace stilbrook::tds {

namespace {

using Tokens = SqlTokens;

size_t MatchingParen(const Tokens& t, size_t open) {
    int depth = 0;
    for (size_t i = open; i < t.size(); ++i) {
        if (t[i].IsSymbol("(")) ++depth;
        if (t[i].IsSymbol(")") && --depth == 0) return i;
    }
    throw SqlError(102, "Incorrect syntax near '" + (open < t.size() ? t[open].text : std::string("(")) + "'.", 16, true);
}

// Comma-separated items between t[open] == '(' and its matching ')'.
std::vector<Tokens> Items(const Tokens& t, size_t open, size_t close) {
    std::vector<Tokens> out(1);
    int depth = 0;
    for (size_t i = open + 1; i < close; ++i) {
        if (t[i].IsSymbol("(")) ++depth;
        if (t[i].IsSymbol(")")) --depth;
        if (depth == 0 && t[i].IsSymbol(",")) {
            out.emplace_back();
            continue;
        }
        out.back().push_back(t[i]);
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

std::string Hex8(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08X", h);
    return buf;
}

std::string Join(const Tokens& t, size_t begin, size_t end) {
    std::string out;
    for (size_t i = begin; i < end && i < t.size(); ++i) AppendSql(out, t[i], t[i].Sql());
    return out;
}

bool IsColumnOption(const SqlToken& t) {
    for (auto w : {"identity", "null", "not", "primary", "unique", "default", "constraint", "check", "references",
                   "collate", "rowguidcol", "sparse", "filestream", "as", "foreign", "generated", "persisted", "with"})
        if (t.Is(w)) return true;
    return false;
}

// The first word of each item: the column names of a key's column list.
std::vector<std::string> ColumnNames(const Tokens& t, size_t open, size_t close) {
    std::vector<std::string> out;
    for (const auto& item : Items(t, open, close)) out.push_back(item[0].text);
    return out;
}

// SQL Server names an unnamed key FK__<table>__<first column>__<hex>, both cut short.
std::string ForeignKeyName(const ForeignKeyStore::ForeignKey& key) {
    std::string seed = key.schema + "." + key.table + "(";
    for (const auto& c : key.columns) seed += c + ",";
    seed += ")" + key.referencedSchema + "." + key.referencedTable;
    return "FK__" + key.table.substr(0, 8) + "__" + key.columns.front().substr(0, 7) + "__" + Hex8(seed);
}

int ReadAction(const Tokens& e, size_t& i) {
    if (i < e.size() && e[i].Is("cascade")) {
        ++i;
        return ForeignKeyStore::kCascade;
    }
    if (i + 1 < e.size() && e[i].Is("no") && e[i + 1].Is("action")) {
        i += 2;
        return ForeignKeyStore::kNoAction;
    }
    if (i + 1 < e.size() && e[i].Is("set") && (e[i + 1].Is("null") || e[i + 1].Is("default"))) {
        i += 2;
        return e[i - 1].Is("null") ? ForeignKeyStore::kSetNull : ForeignKeyStore::kSetDefault;
    }
    throw SqlError(102, "Incorrect syntax near '" + (i < e.size() ? e[i].text : std::string("")) + "'.", 16, true);
}

std::string MetaInsert(const std::string& schema, const std::string& table, const std::string& name,
                       const std::string& kind, bool clustered, const std::string& included) {
    return "INSERT OR REPLACE INTO " + SqlToken::Quote(schema) + "." + Database::kIndexTable + " VALUES (" +
           SqlToken::QuoteString(table) + ", " + SqlToken::QuoteString(name) + ", " + SqlToken::QuoteString(kind) +
           ", " + (clustered ? "1" : "0") + ", " + SqlToken::QuoteString(included) + ")";
}

}  // namespace

struct DdlTranslator::TableState {
    std::string schema;
    std::string table;
    bool temporary = false;
    std::vector<std::string> after;  // metadata rows and triggers, run after CREATE TABLE
    bool hasClustered = false;
    std::string rowversionColumn;    // the table's one timestamp column, once seen
    bool hasRows = false;            // ALTER TABLE: a new rowversion column fills the rows there are
    std::vector<std::string> rowversion;  // its triggers, for #temp tables too
    // What foreign keys are checked against once the whole statement is read.
    std::vector<std::string> columns;
    std::vector<std::string> primaryKey;
    std::vector<std::vector<std::string>> uniqueKeys;
    std::vector<ForeignKeyStore::ForeignKey> foreignKeys;

    ForeignKeyStore::TableShape Shape() const {
        ForeignKeyStore::TableShape shape;
        shape.exists = true;
        shape.name = table;
        shape.columns = columns;
        shape.primaryKey = primaryKey;
        shape.uniqueKeys = uniqueKeys;
        return shape;
    }
};

std::string DdlTranslator::StorageType(const std::string& written) {
    auto type = SqlType::Parse(written);
    if (!type) return written;
    // SQLite would turn exact numbers into doubles; the extra "blob" word
    // gives these columns no affinity, so values stay as written.
    switch (type->kind) {
        case SqlTypeKind::Decimal: case SqlTypeKind::Numeric:
            return type->Name() + " blob(" + std::to_string(type->precision) + "," + std::to_string(type->scale) + ")";
        case SqlTypeKind::Money: case SqlTypeKind::SmallMoney:
            return type->Name() + " blob";
        default:
            break;
    }
    if (type->IsMax()) return type->Name() + " max";
    return type->Declaration();
}

std::string DdlTranslator::Expression(const Tokens& t, size_t begin, size_t end) const {
    Tokens part(t.begin() + static_cast<long>(begin), t.begin() + static_cast<long>(std::min(end, t.size())));
    return expressions_.Translate(part);
}

DdlTranslator::QualifiedName DdlTranslator::ReadName(const Tokens& t, size_t i, bool mustExist) const {
    std::vector<std::string> parts;
    while (i < t.size() && t[i].IsName()) {
        parts.push_back(t[i].text);
        ++i;
        if (i < t.size() && t[i].IsSymbol(".")) {
            ++i;
            while (i < t.size() && t[i].IsSymbol(".")) {  // db..name
                parts.push_back("dbo");
                ++i;
            }
        } else {
            break;
        }
    }
    if (parts.empty() || parts.size() > 3)
        throw SqlError(102, "Incorrect syntax near '" + (i < t.size() ? t[i].text : std::string("")) + "'.", 16, true);
    QualifiedName q;
    q.name = parts.back();
    q.end = i;
    if (q.name[0] == '#') {
        q.temporary = true;
        q.schema = "temp";
        return q;
    }
    std::string schema = parts.size() >= 2 ? parts[parts.size() - 2] : "dbo";
    q.schema = db_.FindSchema(schema);
    if (q.schema.empty()) {
        if (mustExist)
            throw SqlError(2760, "The specified schema name \"" + schema +
                                     "\" either does not exist or you do not have permission to use it.");
        q.schema = schema;
    }
    return q;
}

std::optional<std::vector<std::string>> DdlTranslator::Translate(const Tokens& t) const {
    if (t.size() < 3) return std::nullopt;
    size_t k = 1;
    if (t[0].Is("create")) {
        if (t[k].Is("table")) return CreateTable(t);
        if (t[k].Is("view")) return CreateView(t);
        while (k < t.size() && (t[k].Is("unique") || t[k].Is("clustered") || t[k].Is("nonclustered"))) ++k;
        if (k < t.size() && t[k].Is("index")) return CreateIndex(t);
        return std::nullopt;
    }
    if (t[0].Is("drop") && t[1].Is("table")) return DropTable(t);
    if (t[0].Is("drop") && t[1].Is("index")) return DropIndex(t);
    if (t[0].Is("alter") && t[1].Is("table")) return AlterTable(t);
    return std::nullopt;
}

std::vector<std::string> DdlTranslator::CreateTable(const Tokens& t) const {
    QualifiedName q = ReadName(t, 2);
    if (q.end >= t.size() || !t[q.end].IsSymbol("("))
        throw SqlError(102, "Incorrect syntax near '" + q.name + "'.", 16, true);
    size_t close = MatchingParen(t, q.end);
    TableState state;
    state.schema = q.schema;
    state.table = q.name;
    state.temporary = q.temporary;
    std::string body;
    for (const auto& e : Items(t, q.end, close)) {
        size_t i = 0;
        std::string constraintName;
        if (e[0].Is("constraint") && e.size() > 1) {
            constraintName = e[1].text;
            i = 2;
        }
        bool tableConstraint = i < e.size() && (e[i].Is("primary") || e[i].Is("unique") || e[i].Is("foreign") ||
                                                e[i].Is("check"));
        std::string sql = tableConstraint ? TableConstraint(e, i, constraintName, state) : ColumnDefinition(e, state);
        if (!sql.empty()) body += (body.empty() ? "" : ", ") + sql;
    }
    std::string target = q.temporary ? "TEMP TABLE " + SqlToken::Quote(q.name)
                                     : "TABLE " + SqlToken::Quote(q.schema) + "." + SqlToken::Quote(q.name);
    std::vector<std::string> out{"CREATE " + target + " (" + body + ")"};
    if (!q.temporary) {
        out.push_back("DELETE FROM " + SqlToken::Quote(q.schema) + "." + Database::kIndexTable +
                      " WHERE table_name = " + SqlToken::QuoteString(q.name));
        out.push_back("DELETE FROM " + SqlToken::Quote(q.schema) + "." + Database::kIdentityTable +
                      " WHERE table_name = " + SqlToken::QuoteString(q.name));
        out.push_back(ForeignKeyStore::ForgetTableSql(q.schema, q.name));
        out.insert(out.end(), state.after.begin(), state.after.end());
        StoreForeignKeys(state, state.Shape(), out);
    }
    out.insert(out.end(), state.rowversion.begin(), state.rowversion.end());
    return out;
}

std::string DdlTranslator::TableConstraint(const Tokens& e, size_t i, const std::string& constraintName,
                                           TableState& state) const {
    std::string out = constraintName.empty() ? "" : "CONSTRAINT " + SqlToken::Quote(constraintName) + " ";
    if (e[i].Is("primary") || e[i].Is("unique")) {
        bool pk = e[i].Is("primary");
        i += pk ? 2 : 1;
        bool clustered = pk && !state.hasClustered;
        if (i < e.size() && (e[i].Is("clustered") || e[i].Is("nonclustered"))) clustered = e[i++].Is("clustered");
        if (i >= e.size() || !e[i].IsSymbol("(")) throw SqlError(102, "Incorrect syntax near ')'.", 16, true);
        size_t close = MatchingParen(e, i);
        std::string name = constraintName.empty() ? std::string(pk ? "PK__" : "UQ__") + state.table + "__" +
                                                        Hex8(state.schema + "." + state.table + Join(e, i, close))
                                                  : constraintName;
        state.hasClustered |= clustered;
        state.after.push_back(MetaInsert(state.schema, state.table, name, pk ? "PK" : "UQ", clustered, ""));
        state.uniqueKeys.push_back(ColumnNames(e, i, close));
        if (pk) state.primaryKey = state.uniqueKeys.back();
        return out + (pk ? "PRIMARY KEY " : "UNIQUE ") + Join(e, i, close + 1);
    }
    if (e[i].Is("foreign")) {
        ReadForeignKey(e, i, constraintName, state);
        return {};
    }
    return out + Expression(e, i, e.size());
}

// FOREIGN KEY (a, b) REFERENCES ... at e[i], as a table constraint.
void DdlTranslator::ReadForeignKey(const Tokens& e, size_t& i, const std::string& constraintName,
                                   TableState& state) const {
    i += 2;
    if (i >= e.size() || !e[i].IsSymbol("(")) throw SqlError(102, "Incorrect syntax near 'KEY'.", 16, true);
    size_t close = MatchingParen(e, i);
    std::vector<std::string> columns = ColumnNames(e, i, close);
    if (columns.empty()) throw SqlError(102, "Incorrect syntax near ')'.", 16, true);
    i = close + 1;
    if (i >= e.size() || !e[i].Is("references")) throw SqlError(102, "Incorrect syntax near ')'.", 16, true);
    ReadReference(e, i, columns, constraintName, state);
    if (i < e.size()) throw SqlError(102, "Incorrect syntax near '" + e[i].text + "'.", 16, true);
}

// REFERENCES [schema.]table [(columns)] [ON DELETE|UPDATE action]... at e[i]; i moves past it.
void DdlTranslator::ReadReference(const Tokens& e, size_t& i, std::vector<std::string> columns,
                                  const std::string& constraintName, TableState& state) const {
    QualifiedName ref = ReadName(e, i + 1, false);
    ForeignKeyStore::ForeignKey key;
    key.schema = state.schema;
    key.table = state.table;
    key.columns = std::move(columns);
    key.referencedSchema = ref.schema;
    key.referencedTable = ref.name;
    i = ref.end;
    if (i < e.size() && e[i].IsSymbol("(")) {
        size_t close = MatchingParen(e, i);
        key.referencedColumns = ColumnNames(e, i, close);
        i = close + 1;
    }
    while (i < e.size()) {
        if (i + 1 < e.size() && e[i].Is("on") && (e[i + 1].Is("delete") || e[i + 1].Is("update"))) {
            bool onDelete = e[i + 1].Is("delete");
            i += 2;
            (onDelete ? key.deleteAction : key.updateAction) = ReadAction(e, i);
        } else if (i + 2 < e.size() && e[i].Is("not") && e[i + 1].Is("for")) {
            i += 3;  // NOT FOR REPLICATION
        } else {
            break;
        }
    }
    key.systemNamed = constraintName.empty();
    key.name = key.systemNamed ? ForeignKeyName(key) : constraintName;
    // As SQL Server, a #temp table keeps no foreign keys.
    if (!state.temporary) state.foreignKeys.push_back(std::move(key));
}

void DdlTranslator::StoreForeignKeys(TableState& state, const ForeignKeyStore::TableShape& self,
                                     std::vector<std::string>& out) const {
    for (auto& key : state.foreignKeys) {
        bool selfReference = SqlToken::EqualsIgnoreCase(key.referencedSchema, state.schema) &&
                             SqlToken::EqualsIgnoreCase(key.referencedTable, state.table);
        ForeignKeyStore::Check(key, self,
                               selfReference ? self
                                             : ForeignKeyStore::TableShape::Of(db_, key.referencedSchema,
                                                                               key.referencedTable));
        ForeignKeyStore::CheckNameFree(db_, state.schema, key.name);
        auto rows = ForeignKeyStore::StoreSql(key);
        out.insert(out.end(), rows.begin(), rows.end());
    }
}

// What the options after a column's type amount to.
struct DdlTranslator::ColumnOptions {
    bool identity = false;
    int64_t seed = 1, increment = 1;
    std::string constraintName;  // from CONSTRAINT name, for the next key
    std::vector<std::string> sql;
};

namespace {

// The type as written: words and parenthesised arguments up to the first option.
std::string ReadWrittenType(const Tokens& e, size_t& i) {
    std::string written;
    while (i < e.size() && !IsColumnOption(e[i])) {
        if (e[i].IsSymbol("(")) {
            size_t close = MatchingParen(e, i);
            for (size_t k = i; k <= close; ++k) written += e[k].text;
            i = close + 1;
            continue;
        }
        if (!written.empty()) written += " ";
        written += e[i++].text;
    }
    return written;
}

}  // namespace

void DdlTranslator::ReadIdentity(const Tokens& e, size_t& i, ColumnOptions& o) const {
    o.identity = true;
    ++i;
    if (i >= e.size() || !e[i].IsSymbol("(")) return;
    size_t close = MatchingParen(e, i);
    auto args = Items(e, i, close);
    if (args.size() == 2) {
        o.seed = std::stoll(Join(args[0], 0, args[0].size()));
        o.increment = std::stoll(Join(args[1], 0, args[1].size()));
    }
    i = close + 1;
}

void DdlTranslator::ReadKey(const Tokens& e, size_t& i, const std::string& column, TableState& state,
                            ColumnOptions& o) const {
    bool pk = e[i].Is("primary");
    i += pk ? 2 : 1;
    bool clustered = pk && !state.hasClustered;  // a primary key clusters unless told otherwise
    if (i < e.size() && (e[i].Is("clustered") || e[i].Is("nonclustered"))) clustered = e[i++].Is("clustered");
    if (i < e.size() && (e[i].Is("asc") || e[i].Is("desc"))) ++i;
    std::string name = o.constraintName.empty() ? std::string(pk ? "PK__" : "UQ__") + state.table + "__" +
                                                      Hex8(state.schema + "." + state.table + "." + column)
                                                : o.constraintName;
    state.hasClustered |= clustered;
    state.after.push_back(MetaInsert(state.schema, state.table, name, pk ? "PK" : "UQ", clustered, ""));
    state.uniqueKeys.push_back({column});
    if (pk) state.primaryKey = {column};
    o.sql.push_back((o.constraintName.empty() ? "" : "CONSTRAINT " + SqlToken::Quote(o.constraintName) + " ") +
                    (pk ? "PRIMARY KEY" : "UNIQUE"));
    o.constraintName.clear();
}

void DdlTranslator::ReadDefault(const Tokens& e, size_t& i, ColumnOptions& o) const {
    size_t b = ++i;
    if (i < e.size() && (e[i].IsSymbol("-") || e[i].IsSymbol("+"))) ++i;
    if (i < e.size() && e[i].IsSymbol("(")) i = MatchingParen(e, i) + 1;
    else if (i + 1 < e.size() && e[i].IsName() && e[i + 1].IsSymbol("(")) i = MatchingParen(e, i + 1) + 1;
    else ++i;
    std::string expr = Expression(e, b, i);
    // SQLite wants a function call default in parentheses: DEFAULT (getdate()).
    bool call = b < e.size() && e[b].IsName() && !e[b].Is("null");
    o.sql.push_back("DEFAULT " + (call ? "(" + expr + ")" : expr));
}

void DdlTranslator::ReadColumnOption(const Tokens& e, size_t& i, const std::string& column, TableState& state,
                                     ColumnOptions& o) const {
    const SqlToken& t = e[i];
    bool parenNext = i + 1 < e.size() && e[i + 1].IsSymbol("(");
    if (t.Is("identity")) return ReadIdentity(e, i, o);
    if (t.Is("primary") || t.Is("unique")) return ReadKey(e, i, column, state, o);
    if (t.Is("default")) return ReadDefault(e, i, o);
    if (t.Is("not") && i + 1 < e.size() && e[i + 1].Is("null")) {
        o.sql.push_back("NOT NULL");
        i += 2;
    } else if (t.Is("not") && i + 1 < e.size() && e[i + 1].Is("for")) {
        i += 3;  // NOT FOR REPLICATION
    } else if (t.Is("constraint") && i + 1 < e.size()) {
        o.constraintName = e[i + 1].text;
        i += 2;
    } else if (t.Is("collate") || t.Is("with")) {
        i += 2;
    } else if (t.Is("rowguidcol") || t.Is("sparse") || t.Is("filestream") || t.Is("persisted")) {
        ++i;
    } else if ((t.Is("as") || t.Is("check")) && parenNext) {
        size_t close = MatchingParen(e, i + 1);
        o.sql.push_back((t.Is("as") ? "GENERATED ALWAYS AS " : "CHECK ") + Expression(e, i + 1, close + 1));
        i = close + 1;
    } else if (t.Is("references") || (t.Is("foreign") && i + 2 < e.size() && e[i + 2].Is("references"))) {
        if (t.Is("foreign")) i += 2;  // FOREIGN KEY REFERENCES ...
        ReadReference(e, i, {column}, o.constraintName, state);
        o.constraintName.clear();
    } else {
        o.sql.push_back(t.Sql());
        ++i;
    }
}

void DdlTranslator::AddIdentity(TableState& state, const std::string& column, const ColumnOptions& o) const {
    std::string s = SqlToken::Quote(state.schema), meta = Database::kIdentityTable;
    std::string key = "table_name = " + SqlToken::QuoteString(state.table) + " AND column_name = " + SqlToken::QuoteString(column);
    std::string col = SqlToken::Quote(column), table = SqlToken::Quote(state.table);
    auto trigger = [&](const std::string& kind) {
        return "CREATE TRIGGER " + s + "." + SqlToken::Quote("__tds_identity" + kind + "_" + state.table + "_" + column) +
               " AFTER INSERT ON " + table + " FOR EACH ROW WHEN NEW." + col;
    };
    state.after.push_back("INSERT OR REPLACE INTO " + s + "." + meta + " VALUES (" + SqlToken::QuoteString(state.table) +
                          ", " + SqlToken::QuoteString(column) + ", " + std::to_string(o.seed) + ", " +
                          std::to_string(o.increment) + ", NULL)");
    // A missing value takes the next number; an explicit one moves the counter past it.
    state.after.push_back(trigger("") + " IS NULL BEGIN UPDATE " + meta +
                          " SET current_value = CASE WHEN current_value IS NULL THEN seed ELSE current_value + increment END"
                          " WHERE " + key + "; UPDATE " + table + " SET " + col + " = (SELECT current_value FROM " + meta +
                          " WHERE " + key + ") WHERE rowid = NEW.rowid; END");
    state.after.push_back(trigger("_explicit") + " IS NOT NULL BEGIN UPDATE " + meta +
                          " SET current_value = CASE WHEN current_value IS NULL OR (NEW." + col +
                          " - current_value) * increment > 0 THEN NEW." + col + " ELSE current_value END WHERE " + key +
                          "; END");
}

void DdlTranslator::AddRowversion(TableState& state, const std::string& column) const {
    std::string s = SqlToken::Quote(state.schema), col = SqlToken::Quote(column), table = SqlToken::Quote(state.table);
    auto trigger = [&](const std::string& kind, const std::string& when) {
        return "CREATE TRIGGER " + s + "." + SqlToken::Quote(RowversionTrigger(state.table, kind)) + " " + when + " ON " +
               table + " FOR EACH ROW";
    };
    // Rows already there take values in their order, as the column arrives.
    if (state.hasRows)
        state.rowversion.push_back("UPDATE " + s + "." + table + " SET " + col + " = tds_next_rowversion()");
    // NULL asks for a value like leaving the column out; anything else is error 273.
    state.rowversion.push_back(trigger("explicit", "BEFORE INSERT") + " WHEN NEW." + col +
                               " IS NOT NULL BEGIN SELECT RAISE(ABORT, " +
                               SqlToken::QuoteString(kExplicitTimestampMessage) + "); END");
    // UPDATE statements set the column themselves (BatchExecutor), so that the
    // IDENTITY trigger's own update of a new row takes no second value.
    state.rowversion.push_back(trigger("insert", "AFTER INSERT") + " BEGIN UPDATE " + table + " SET " + col +
                               " = tds_next_rowversion() WHERE rowid = NEW.rowid; END");
}

std::string DdlTranslator::RowversionTrigger(const std::string& table, const std::string& kind) {
    return "__tds_rowversion_" + kind + "_" + table;
}

std::string DdlTranslator::ColumnDefinition(const Tokens& e, TableState& state) const {
    std::string name = e[0].text;
    state.columns.push_back(name);
    size_t i = 1;
    std::string written = ReadWrittenType(e, i);
    // As in SQL Server, a column named timestamp without a type is a timestamp column.
    if (written.empty() && SqlToken::EqualsIgnoreCase(name, "timestamp")) written = "timestamp";
    auto parsed = SqlType::Parse(written);
    bool rowversion = parsed && parsed->kind == SqlTypeKind::Timestamp;
    if (rowversion) {
        if (!state.rowversionColumn.empty())
            throw SqlError(2738, "A table can only have one timestamp column. Because table '" + state.table +
                                     "' already has one, the column '" + name + "' cannot be added.");
        state.rowversionColumn = name;
    }
    ColumnOptions o;
    while (i < e.size()) ReadColumnOption(e, i, name, state, o);
    std::string out = SqlToken::Quote(name) + (written.empty() ? "" : " " + StorageType(written));
    // As in SQL Server, '2024-01-02T03:04:05.1230000' finds a datetime2(3) stored as '2024-01-02 03:04:05.123'.
    if (auto type = SqlType::Parse(written); type && type->IsTemporal()) {
        out += std::string(" COLLATE ") + TemporalValue::kCollation;
    }
    for (const auto& opt : o.sql) {
        // IDENTITY and rowversion columns are filled by a trigger after the insert, so they have to accept NULL first.
        if ((o.identity || rowversion) && opt == "NOT NULL") continue;
        if (rowversion && opt.rfind("DEFAULT", 0) == 0)
            throw SqlError(1755, "Defaults cannot be created on columns of data type timestamp. Table '" + state.table +
                                     "', column '" + name + "'.");
        out += " " + opt;
    }
    if (o.identity && !state.temporary) AddIdentity(state, name, o);
    if (rowversion) AddRowversion(state, name);
    return out;
}

std::vector<std::string> DdlTranslator::CreateIndex(const Tokens& t) const {
    size_t i = 1;
    bool unique = false, clustered = false;
    for (; i < t.size() && !t[i].Is("index"); ++i) {
        unique |= t[i].Is("unique");
        clustered |= t[i].Is("clustered");
    }
    ++i;
    if (i >= t.size()) throw SqlError(102, "Incorrect syntax near 'INDEX'.", 16, true);
    std::string index = t[i++].text;
    if (i >= t.size() || !t[i].Is("on")) throw SqlError(102, "Incorrect syntax near '" + index + "'.", 16, true);
    QualifiedName q = ReadName(t, i + 1);
    size_t open = q.end;
    if (open >= t.size() || !t[open].IsSymbol("(")) throw SqlError(102, "Incorrect syntax near '" + q.name + "'.", 16, true);
    size_t close = MatchingParen(t, open);
    std::string included, where;
    for (size_t k = close + 1; k < t.size(); ++k) {
        if (t[k].Is("include") && k + 1 < t.size() && t[k + 1].IsSymbol("(")) {
            size_t end = MatchingParen(t, k + 1);
            for (const auto& item : Items(t, k + 1, end)) included += (included.empty() ? "" : ",") + item[0].text;
            k = end;
        } else if (t[k].Is("where")) {
            size_t end = k + 1;
            while (end < t.size() && !t[end].Is("with") && !t[end].Is("on")) ++end;
            where = " WHERE " + Expression(t, k + 1, end);
            k = end - 1;
        } else if ((t[k].Is("with") || t[k].Is("on")) && k + 1 < t.size()) {
            if (t[k + 1].IsSymbol("(")) k = MatchingParen(t, k + 1);
            else ++k;
        }
    }
    std::string target = q.temporary ? SqlToken::Quote(index) : SqlToken::Quote(q.schema) + "." + SqlToken::Quote(index);
    std::vector<std::string> out{std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + target + " ON " +
                                 SqlToken::Quote(q.name) + " " + Join(t, open, close + 1) + where};
    if (!q.temporary) out.push_back(MetaInsert(q.schema, q.name, index, "IX", clustered, included));
    return out;
}

std::vector<std::string> DdlTranslator::CreateView(const Tokens& t) const {
    QualifiedName q = ReadName(t, 2);
    size_t as = q.end;
    while (as < t.size() && !t[as].Is("as")) ++as;
    std::string target = q.temporary ? "TEMP VIEW " + SqlToken::Quote(q.name)
                                     : "VIEW " + SqlToken::Quote(q.schema) + "." + SqlToken::Quote(q.name);
    return {"CREATE " + target + " " + Expression(t, q.end, t.size())};
}

std::vector<std::string> DdlTranslator::DropTable(const Tokens& t) const {
    size_t i = 2;
    bool ifExists = i + 1 < t.size() && t[i].Is("if") && t[i + 1].Is("exists");
    if (ifExists) i += 2;
    QualifiedName q = ReadName(t, i);
    std::string qualified = q.temporary ? SqlToken::Quote(q.name) : SqlToken::Quote(q.schema) + "." + SqlToken::Quote(q.name);
    std::vector<std::string> out{std::string("DROP TABLE ") + (ifExists ? "IF EXISTS " : "") + qualified};
    if (q.temporary) return out;
    if (!ForeignKeyStore::ReferencingTable(db_, q.schema, q.name).empty())
        throw SqlError(3726, "Could not drop object '" + q.schema + "." + q.name +
                                 "' because it is referenced by a FOREIGN KEY constraint.");
    for (const char* meta : {Database::kIndexTable, Database::kIdentityTable})
        out.push_back("DELETE FROM " + SqlToken::Quote(q.schema) + "." + meta + " WHERE table_name = " +
                      SqlToken::QuoteString(q.name));
    out.push_back(ForeignKeyStore::ForgetTableSql(q.schema, q.name));
    return out;
}

std::vector<std::string> DdlTranslator::DropIndex(const Tokens& t) const {
    size_t i = 2;
    bool ifExists = i + 1 < t.size() && t[i].Is("if") && t[i + 1].Is("exists");
    if (ifExists) i += 2;
    std::string index;
    QualifiedName table;
    if (i + 1 < t.size() && t[i + 1].Is("on")) {  // DROP INDEX ix ON schema.table
        index = t[i].text;
        table = ReadName(t, i + 2);
    } else {  // DROP INDEX [schema.]table.ix
        std::vector<std::string> parts;
        for (; i < t.size(); ++i)
            if (t[i].IsName()) parts.push_back(t[i].text);
        if (parts.size() < 2) throw SqlError(102, "Incorrect syntax near 'INDEX'.", 16, true);
        index = parts.back();
        table.name = parts[parts.size() - 2];
        table.schema = db_.FindSchema(parts.size() >= 3 ? parts[parts.size() - 3] : "dbo");
    }
    return {std::string("DROP INDEX ") + (ifExists ? "IF EXISTS " : "") + SqlToken::Quote(table.schema) + "." +
                SqlToken::Quote(index),
            "DELETE FROM " + SqlToken::Quote(table.schema) + "." + Database::kIndexTable + " WHERE index_name = " +
                SqlToken::QuoteString(index)};
}

// ALTER TABLE t ADD [CONSTRAINT name] FOREIGN KEY (...) REFERENCES ... [, ...]:
// SQLite cannot add a constraint to a table, and needs none, as keys are recorded only.
std::vector<std::string> DdlTranslator::AddConstraints(const QualifiedName& q, const Tokens& t, size_t add) const {
    auto self = ForeignKeyStore::TableShape::Of(db_, q.schema, q.name);
    if (!self.exists)
        throw SqlError(4902, "Cannot find the object \"" + q.name +
                                 "\" because it does not exist or you do not have permissions.");
    TableState state;
    state.schema = q.schema;
    state.table = q.name;
    for (const auto& e : Items(t, add, t.size())) {
        size_t i = 0;
        std::string constraintName;
        if (e.size() > 2 && e[0].Is("constraint")) {
            constraintName = e[1].text;
            i = 2;
        }
        if (i >= e.size() || !e[i].Is("foreign"))
            throw SqlError(102, "Incorrect syntax near '" + (i < e.size() ? e[i].text : std::string("ADD")) + "'.", 16, true);
        ReadForeignKey(e, i, constraintName, state);
    }
    std::vector<std::string> out;
    StoreForeignKeys(state, self, out);
    return out;
}

std::vector<std::string> DdlTranslator::AlterTable(const Tokens& t) const {
    QualifiedName q = ReadName(t, 2);
    size_t i = q.end;
    std::string target = "ALTER TABLE " + SqlToken::Quote(q.schema) + "." + SqlToken::Quote(q.name);
    std::string rowversion = db_.RowversionColumn(q.schema, q.name);
    if (i + 1 < t.size() && t[i].Is("with") && (t[i + 1].Is("check") || t[i + 1].Is("nocheck"))) i += 2;
    bool constraint = i + 1 < t.size() && t[i].Is("add") && !q.temporary &&
                      (t[i + 1].Is("foreign") || (i + 3 < t.size() && t[i + 1].Is("constraint") && t[i + 3].Is("foreign")));
    if (constraint) return AddConstraints(q, t, i);
    if (i + 2 < t.size() && t[i].Is("drop") && t[i + 1].Is("constraint") && !q.temporary)
        for (const auto& key : ForeignKeyStore::InSchema(db_, q.schema))
            if (SqlToken::EqualsIgnoreCase(key.name, t[i + 2].text) && SqlToken::EqualsIgnoreCase(key.table, q.name))
                return {ForeignKeyStore::ForgetKeySql(q.schema, key.name)};
    if (i < t.size() && t[i].Is("add")) {
        TableState state;
        state.schema = q.schema;
        state.table = q.name;
        state.temporary = q.temporary;
        state.hasClustered = true;
        state.rowversionColumn = rowversion;
        state.hasRows = true;
        Tokens def(t.begin() + static_cast<long>(i + 1), t.end());
        if (!def.empty() && def[0].Is("column")) def.erase(def.begin());
        std::vector<std::string> out{target + " ADD COLUMN " + ColumnDefinition(def, state)};
        out.insert(out.end(), state.after.begin(), state.after.end());
        out.insert(out.end(), state.rowversion.begin(), state.rowversion.end());
        if (!state.foreignKeys.empty()) {
            auto self = ForeignKeyStore::TableShape::Of(db_, q.schema, q.name);
            self.columns.insert(self.columns.end(), state.columns.begin(), state.columns.end());
            StoreForeignKeys(state, self, out);
        }
        return out;
    }
    std::vector<std::string> out;
    // Dropping the rowversion column drops its triggers first: SQLite refuses while they name it.
    size_t dropped = i + 1 < t.size() && t[i].Is("drop") && t[i + 1].Is("column") ? i + 2 : t.size();
    if (!rowversion.empty() && dropped < t.size() && SqlToken::EqualsIgnoreCase(t[dropped].text, rowversion))
        for (const char* kind : {"explicit", "insert"})
            out.push_back("DROP TRIGGER IF EXISTS " + SqlToken::Quote(q.schema) + "." +
                          SqlToken::Quote(RowversionTrigger(q.name, kind)));
    out.push_back(target + " " + Expression(t, i, t.size()));
    return out;
}

}  // namespace stilbrook::tds
