#include "session/DestOptions.h"

#include "engine/DataWriter.h"
#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

namespace {

std::string JoinPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) text += name + "=" + value + "\n";
    return text;
}

}  // namespace

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

bool TDestOptions::Equals(const TDataConvertModel& other) const {
    const auto* that = dynamic_cast<const TDestOptions*>(&other);
    return that != nullptr && Join(FieldNames, "\n") == Join(that->FieldNames, "\n") &&
           JoinPairs(DateFormats) == JoinPairs(that->DateFormats) &&
           JoinPairs(FieldTexts) == JoinPairs(that->FieldTexts);
}

void TDestOptions::FreeWriter() { writer_ = nullptr; }

void TDestOptions::AddItem(const TDestItemInfo& item) {
    FieldNames.push_back(item.Name);
    if (!item.DateFormat.empty() && dateMatcher_.Accepts(item.Name)) {
        DateFormats.emplace_back(item.Name, item.DateFormat);
    }
    if (!item.NullIfText.empty()) FieldTexts.emplace_back(item.Name, item.NullIfText);
    if (item.IsKey) KeyFields.push_back(item.Name);
}

void TDestOptions::ClearFields() {
    FieldNames.clear();
    DateFormats.clear();
    FieldTexts.clear();
    KeyFields.clear();
}

void TDestOptions::PrepareConvert() {
    Refresh();
    PrepareWriter();
}

TDataWriter& TDestOptions::DataWriter() const {
    if (writer_ == nullptr) throw EStilbrook(ClassName() + " has no writer.");
    return *writer_;
}

}  // namespace stilbrook
