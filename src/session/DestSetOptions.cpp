#include "session/DestSetOptions.h"

#include "session/ConvertSessionObjectFactory.h"
#include "session/DestOptions.h"

namespace stilbrook {

TDestSetOptions::TDestSetOptions(TConvertSessionObjectFactory& factory, std::string setKind,
                                 const std::string& itemType)
    : setKind_(std::move(setKind)), destOptions_(factory.NewDestOptions(itemType)) {}

TDestSetOptions::~TDestSetOptions() = default;

std::string TDestSetOptions::LoadSummary() const { return destOptions_->LoadSummary(); }

std::string TDestSetOptions::GetLoadType() const { return destOptions_->GetLoadType(); }

}  // namespace stilbrook
