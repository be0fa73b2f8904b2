#include "tools/GridUpdateSql.h"

#include <cctype>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "sqlserver/DBHelper.h"

namespace stilbrook {

namespace {

bool SameCell(const TResultRowStore::TCell& a, const TResultRowStore::TCell& b) {
    return a.Null == b.Null && (a.Null || a.Text == b.Text);
}

bool IsHex(const std::string& text) {
    if (text.size() % 2 != 0) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

TGridUpdateSql::TGridUpdateSql(const TDBHelper& helper, std::string qualifiedTable, std::vector<TColumn> columns,
                               char decimalSeparator)
    : helper_(helper), table_(std::move(qualifiedTable)), columns_(std::move(columns)),
      decimalSeparator_(decimalSeparator) {}

std::string TGridUpdateSql::Literal(const TResultRowStore::TCell& cell, TColumnKind kind) const {
    if (cell.Null) return "NULL";
    if (kind == TColumnKind::Binary) {
        std::string hex = cell.Text;
        if (StartsText("0x", hex)) hex = hex.substr(2);
        if (!IsHex(hex)) throw EStilbrook("'" + cell.Text + "' is not a hexadecimal value.");
        return "0x" + hex;
    }
    std::string text = cell.Text;
    if ((kind == TColumnKind::Decimal || kind == TColumnKind::Float) && decimalSeparator_ != '.') {
        text = ReplaceAll(text, std::string(1, decimalSeparator_), ".");
    }
    return "N'" + helper_.QuoteString(text) + "'";
}

std::string TGridUpdateSql::KeyCondition(const TRow& original) const {
    std::vector<std::string> terms;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].Key) continue;
        terms.push_back(helper_.QuoteFieldName(columns_[i].Name) +
                        (original[i].Null ? " IS NULL" : " = " + Literal(original[i], columns_[i].Kind)));
    }
    return Join(terms, " AND ");
}

std::string TGridUpdateSql::Update(const TRow& original, const TRow& edited) const {
    std::vector<std::string> sets;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (SameCell(original[i], edited[i])) continue;
        sets.push_back(helper_.QuoteFieldName(columns_[i].Name) + " = " + Literal(edited[i], columns_[i].Kind));
    }
    if (sets.empty()) return {};
    return "UPDATE " + table_ + " SET " + Join(sets, ", ") + " WHERE " + KeyCondition(original);
}

std::string TGridUpdateSql::Insert(const TRow& row) const {
    std::vector<std::string> names;
    std::vector<std::string> values;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (row[i].Null) continue;
        names.push_back(helper_.QuoteFieldName(columns_[i].Name));
        values.push_back(Literal(row[i], columns_[i].Kind));
    }
    if (names.empty()) return "INSERT INTO " + table_ + " DEFAULT VALUES";
    return "INSERT INTO " + table_ + " (" + Join(names, ", ") + ") VALUES (" + Join(values, ", ") + ")";
}

std::string TGridUpdateSql::Delete(const TRow& original) const {
    return "DELETE FROM " + table_ + " WHERE " + KeyCondition(original);
}

}  // namespace stilbrook
