#include "sqlserver/TableCreator.h"

#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

/// Drops the leading parts of a dotted column name that repeat the next
/// part: "orders.order.id" -> "order.id"; "ship-to.to.zip" -> "ship.to.zip".
std::string DropDottedPrefixes(std::string name) {
    std::vector<std::string> parts = Split(name, '.');
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        const std::string& next = parts[i + 1];
        if (part == next + "s") {
            std::size_t at = name.find(part + ".");
            if (at != std::string::npos) name = name.substr(at + part.size() + 1);
            continue;
        }
        std::size_t dash = part.find('-');
        if (dash != std::string::npos && next.rfind(part.substr(dash + 1), 0) == 0) {
            std::size_t at = name.find(part);
            if (at != std::string::npos) name.replace(at, part.size(), part.substr(0, dash));
        }
    }
    return name;
}

}  // namespace

std::string TTableCreator::Normalize(const std::string& name, bool field, int maxLength) const {
    std::string result = Trim(name);
    for (const auto& c : QuoteChars) result = ReplaceAll(result, c, "");
    for (const auto& c : BadChars) result = ReplaceAll(result, c, "");
    if (field && result.find('.') != std::string::npos) result = DropDottedPrefixes(result);
    for (const auto& c : SeparatorChars) result = ReplaceAll(result, c, "_");
    for (const auto& c : WideParens) result = ReplaceAll(result, c, "_");
    return Utf8Left(result, static_cast<std::size_t>(maxLength));
}

std::string TTableCreator::NormalizeTableName(const std::string& name) const {
    return Normalize(name, false, MaxTableNameLength());
}

std::string TTableCreator::NormalizeFieldName(const std::string& name) const {
    return Normalize(name, true, MaxNameLength());
}

std::string TTableCreator::CheckName(const std::string& what, const std::string& name, int maxLength) const {
    if (Utf8Length(name) > static_cast<std::size_t>(maxLength)) {
        return what + " length can not > " + std::to_string(maxLength) + ".";
    }
    std::string found;
    for (const auto* list : {&BadChars, &SeparatorChars}) {
        for (const auto& c : *list) {
            if (name.find(c) != std::string::npos) found += c + " ";
        }
    }
    if (found.empty()) return {};
    return what + " can not contain char \" " + found + " \".";
}

std::string TTableCreator::CheckTableName(const std::string& name) const {
    return CheckName("Table Name", name, MaxTableNameLength());
}

std::string TTableCreator::CheckFieldName(const std::string& name) const {
    return CheckName("Field Name", name, MaxNameLength());
}

std::string TTableCreator::CheckIndexName(const std::string& name) const {
    return CheckName("Index Name", name, MaxNameLength());
}

}  // namespace stilbrook
