/*
 * Remembers the column choice and field names of the first table and holds later tables to them.
 * Take comes first, then ApplyTo for the later tables, until Reset clears the map. ApplyTo does
 * not look at the taken flag, so the caller has to ask Taken.
 */
#include "session/NTo1FieldMap.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "session/DestOptions.h"
#include "session/SourceOptions.h"

namespace stilbrook {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void TNTo1FieldMap::Reset() {
    taken_ = false;
    firstTable_.clear();
    firstColumns_.clear();
    sourceNames_.clear();
    fieldNames_.clear();
}

void TNTo1FieldMap::Take(const TSourceOptions& source, const TDestOptions& dest) {
    firstTable_ = source.GetItemName();
    firstColumns_ = source.AllColumns;
    sourceNames_ = source.SelectedNames.empty() ? source.AllColumns : source.SelectedNames;
    fieldNames_ = dest.FieldNames;
    taken_ = true;
}

void TNTo1FieldMap::ApplyTo(TSourceOptions& source, TDestOptions& dest, bool ignoreExtraColumns) const {
    // The check runs before anything is changed, so a refused table leaves both options as they
    // were.
    CheckColumns(source, ignoreExtraColumns);
    source.SelectByNames(sourceNames_);
    dest.FieldNames = fieldNames_;
}

void TNTo1FieldMap::CheckColumns(const TSourceOptions& source, bool ignoreExtraColumns) const {
    std::vector<std::string> missing;
    for (const auto& name : sourceNames_) {
        if (!Contains(source.AllColumns, name)) missing.push_back(name);
    }
    std::vector<std::string> extra;
    for (const auto& name : source.AllColumns) {
        // Extras are measured against all columns of the first table, not just the chosen ones. If
        // it had id, name and note with id and name chosen, a later table with note passes, while
        // one with age has an extra column.
        if (!Contains(firstColumns_, name)) extra.push_back(name);
    }
    // This forgives extra columns alone; a missing one still throws.
    if (ignoreExtraColumns) extra.clear();
    if (missing.empty() && extra.empty()) return;
    std::string text = source.GetItemName() + ": its columns differ from those of " + firstTable_ +
                       ", the first table, whose field map every table takes by column name.";
    if (!missing.empty()) text += " Missing: " + Join(missing, ", ") + ".";
    if (!extra.empty()) {
        text += " Not in " + firstTable_ + ": " + Join(extra, ", ") +
                " (IgnoreExtraColumns=1 in the session leaves such columns out).";
    }
    throw EStilbrook(text);
}

}  // namespace stilbrook
