#include "session/EmbedOptions.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

std::vector<std::string> ReadList(const TIniFile& ini, const std::string& section, const std::string& key) {
    std::vector<std::string> items;
    for (const auto& item : Split(ini.ReadString(section, key, ""), '|')) {
        if (!Trim(item).empty()) items.push_back(Trim(item));
    }
    return items;
}

bool SameCollection(const std::string& a, const std::string& b) { return a.empty() || b.empty() || SameText(a, b); }

}  // namespace

std::vector<TEmbedding> TEmbedOptions::Of(const std::string& collection) const {
    std::vector<TEmbedding> of;
    for (const auto& embedding : Embeddings) {
        if (SameCollection(embedding.Collection, collection)) of.push_back(embedding);
    }
    return of;
}

void TEmbedOptions::Check(const TEmbedding& embedding, const std::vector<TEmbedding>& before) const {
    std::string name = "The embedding of " + (embedding.Table.empty() ? std::string("?") : embedding.Table);
    if (embedding.Table.empty()) throw EStilbrook("An embedding names no Table.");
    if (Trim(embedding.Field).empty()) throw EStilbrook(name + " names no Field.");
    if (embedding.Field.find('.') != std::string::npos || embedding.Field.starts_with("$")) {
        throw EStilbrook(name + " has the field \"" + embedding.Field + "\": a field name holds no \".\" and "
                         "starts with no \"$\".");
    }
    if (embedding.Columns.empty() || embedding.Columns.size() != embedding.ParentColumns.size()) {
        throw EStilbrook(name + " needs as many Columns as ParentColumns, at least one.");
    }
    if (embedding.Kind == TEmbedding::TKind::ManyToMany &&
        (embedding.LinkTable.empty() || embedding.LinkParentColumns.size() != embedding.ParentColumns.size() ||
         embedding.LinkColumns.size() != embedding.Columns.size())) {
        throw EStilbrook(name + " is ManyToMany: it needs a LinkTable, and LinkParentColumns and LinkColumns "
                         "paired with ParentColumns and Columns.");
    }
    if (embedding.Limit < 0) throw EStilbrook(name + " has a Limit below 0.");
    if (!embedding.DestFields.empty() && embedding.DestFields.size() != embedding.SelectedColumns.size()) {
        throw EStilbrook(name + " names " + std::to_string(embedding.DestFields.size()) + " DestFields for " +
                         std::to_string(embedding.SelectedColumns.size()) + " SelectedColumnNames.");
    }
    bool parentKnown = embedding.Parent.empty();
    for (const auto& other : before) {
        if (!SameCollection(other.Collection, embedding.Collection)) continue;
        if (other.Path() == embedding.Path()) throw EStilbrook(name + ": " + embedding.Path() + " is embedded twice.");
        parentKnown = parentKnown || other.Path() == embedding.Parent;
    }
    if (!parentKnown) {
        throw EStilbrook(name + " hangs from " + embedding.Parent + ", which no embedding before it defines.");
    }
}

void TEmbedOptions::Add(const TEmbedding& embedding) {
    Check(embedding, Embeddings);
    Embeddings.push_back(embedding);
}

void TEmbedOptions::Remove(const std::string& collection, const std::string& path) {
    std::erase_if(Embeddings, [&](const TEmbedding& embedding) {
        std::string own = embedding.Path();
        return SameCollection(embedding.Collection, collection) && (own == path || own.starts_with(path + "."));
    });
}

void TEmbedOptions::SaveTo(TIniFile& ini, const std::string&) {
    for (const auto& section : ini.ReadSections()) {
        if (StartsText(kSectionPrefix, section)) ini.EraseSection(section);
    }
    int n = 0;
    for (const auto& e : Embeddings) {
        std::string section = kSectionPrefix + std::to_string(++n);
        auto write = [&](const std::string& key, const std::string& value) {
            if (!value.empty()) ini.WriteString(section, key, value);
        };
        write("Collection", e.Collection);
        write("Parent", e.Parent);
        write("Field", e.Field);
        write("Kind", TEmbedding::KindName(e.Kind));
        write("Schema", e.Schema);
        write("Table", e.Table);
        write("ParentColumns", Join(e.ParentColumns, "|"));
        write("Columns", Join(e.Columns, "|"));
        write("LinkSchema", e.LinkSchema);
        write("LinkTable", e.LinkTable);
        write("LinkParentColumns", Join(e.LinkParentColumns, "|"));
        write("LinkColumns", Join(e.LinkColumns, "|"));
        write("OrderBy", Join(e.OrderBy, "|"));
        write("Limit", e.Limit > 0 ? std::to_string(e.Limit) : "");
        write("SelectedColumnNames", Join(e.SelectedColumns, "|"));
        write("DestFields", Join(e.DestFields, "|"));
        write("KeepJoinColumns", e.KeepJoinColumns ? "1" : "");
        write("ForeignKey", e.ForeignKey);
        write("IncrementalColumn", e.IncrementalColumn);
        write("LinkIncrementalColumn", e.LinkIncrementalColumn);
    }
}

void TEmbedOptions::LoadFrom(const TIniFile& ini, const std::string&) {
    Embeddings.clear();
    for (int n = 1; ini.SectionExists(kSectionPrefix + std::to_string(n)); ++n) {
        std::string section = kSectionPrefix + std::to_string(n);
        try {
            TEmbedding embedding = Read(ini, section);
            Check(embedding, Embeddings);
            Embeddings.push_back(std::move(embedding));
        } catch (const std::exception& error) {
            throw EStilbrook("[" + section + "]: " + error.what());
        }
    }
}

TEmbedding TEmbedOptions::Read(const TIniFile& ini, const std::string& section) {
    TEmbedding e;
    e.Collection = Trim(ini.ReadString(section, "Collection", ""));
    e.Parent = Trim(ini.ReadString(section, "Parent", ""));
    e.Field = Trim(ini.ReadString(section, "Field", ""));
    e.Kind = TEmbedding::KindOf(Trim(ini.ReadString(section, "Kind", "Array")));
    e.Schema = Trim(ini.ReadString(section, "Schema", ""));
    e.Table = Trim(ini.ReadString(section, "Table", ""));
    e.ParentColumns = ReadList(ini, section, "ParentColumns");
    e.Columns = ReadList(ini, section, "Columns");
    e.LinkSchema = Trim(ini.ReadString(section, "LinkSchema", ""));
    e.LinkTable = Trim(ini.ReadString(section, "LinkTable", ""));
    e.LinkParentColumns = ReadList(ini, section, "LinkParentColumns");
    e.LinkColumns = ReadList(ini, section, "LinkColumns");
    e.OrderBy = ReadList(ini, section, "OrderBy");
    std::string limit = Trim(ini.ReadString(section, "Limit", "0"));
    long long value = 0;
    if (!TryParseInt64(limit, value) || value < 0 || value > 1000000000) {
        throw EStilbrook("Limit=" + limit + " is not a whole number from 0.");
    }
    e.Limit = static_cast<int>(value);
    e.SelectedColumns = ReadList(ini, section, "SelectedColumnNames");
    e.DestFields = ReadList(ini, section, "DestFields");
    e.KeepJoinColumns = ini.ReadBool(section, "KeepJoinColumns", false);
    e.ForeignKey = Trim(ini.ReadString(section, "ForeignKey", ""));
    e.IncrementalColumn = Trim(ini.ReadString(section, "IncrementalColumn", ""));
    e.LinkIncrementalColumn = Trim(ini.ReadString(section, "LinkIncrementalColumn", ""));
    return e;
}

bool TEmbedOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TEmbedOptions*>(&other);
    return that != nullptr && Embeddings == that->Embeddings;
}

std::string TEmbedOptions::GetDescription() const {
    if (Embeddings.empty()) return "Embeds no table";
    std::vector<std::string> paths;
    for (const auto& e : Embeddings) {
        paths.push_back((e.Collection.empty() ? "" : e.Collection + ".") + e.Path() + " (" + e.Table + ", " +
                        TEmbedding::KindName(e.Kind) + ")");
    }
    return "Embeds " + Join(paths, ", ");
}

}  // namespace stilbrook
