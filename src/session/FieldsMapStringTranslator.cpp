#include "session/FieldsMapStringTranslator.h"

#include <algorithm>

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"
#include "base/BoolText.h"
#include "session/DestOptions.h"
#include "session/SourceOptions.h"

namespace stilbrook {

namespace {

std::string LayoutOf(const TDestOptions& dest, const std::string& field) {
    for (const auto& [name, layout] : dest.DateFormats) {
        if (name == field) return layout;
    }
    return {};
}

bool IsKey(const TDestOptions& dest, const std::string& field) {
    return std::find(dest.KeyFields.begin(), dest.KeyFields.end(), field) != dest.KeyFields.end();
}

}  // namespace

std::string TFieldsMapStringTranslator::Write() const {
    const auto& selected = SourceOptions->SelectedIndexes;
    std::vector<std::string> entries;
    for (std::size_t k = 0; k < SourceOptions->AllColumns.size(); ++k) {
        auto position = std::find(selected.begin(), selected.end(), std::to_string(k));
        bool included = position != selected.end();
        std::string target;
        if (included) {
            auto fieldIndex = static_cast<std::size_t>(position - selected.begin());
            if (fieldIndex < DestOptions->FieldNames.size()) target = DestOptions->FieldNames[fieldIndex];
        }
        std::vector<std::string> parts{TBoolText::Format(included), SourceOptions->AllColumns[k],
                                       target, included ? LayoutOf(*DestOptions, target) : "",
                                       TBoolText::Format(included && IsKey(*DestOptions, target))};
        entries.push_back(Join(parts, ";"));
    }
    return Join(entries, "|");
}

std::vector<std::string> TFieldsMapStringTranslator::IncludedFields(const std::string& text) {
    std::vector<std::string> fields;
    if (text.empty()) return fields;
    for (const auto& entry : Split(text, '|')) {
        auto parts = Split(entry, ';');
        bool included = false;
        if (parts.size() >= 3 && TBoolText::TryParse(parts[0], included) && included) fields.push_back(parts[2]);
    }
    return fields;
}

void TFieldsMapStringTranslator::Read(const std::string& text) const {
    SourceOptions->SelectedIndexes.clear();
    SourceOptions->SelectedNames.clear();
    DestOptions->ClearFields();
    auto entries = Split(text, '|');
    for (std::size_t k = 0; k < entries.size(); ++k) {
        auto parts = Split(entries[k], ';');
        if (parts.size() < 3) {
            throw EListError("List index out of bounds (" + std::to_string(parts.size()) + ")");
        }
        if (!TBoolText::Parse(parts[0])) continue;
        SourceOptions->SelectedIndexes.push_back(std::to_string(k));
        SourceOptions->SelectedNames.push_back(parts[1]);
        TDestItemInfo field;
        field.Name = parts[2];
        if (parts.size() > 3) field.DateFormat = parts[3];
        if (parts.size() > 4 && !Trim(parts[4]).empty()) field.IsKey = TBoolText::Parse(parts[4]);
        DestOptions->AddItem(field);
    }
}

}  // namespace stilbrook
