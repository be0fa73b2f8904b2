#include "session/SourceSetOptions.h"

#include "session/ConvertSessionObjectFactory.h"
#include "session/SourceOptions.h"

namespace stilbrook {

TSourceSetOptions::TSourceSetOptions(TConvertSessionObjectFactory& factory, std::string setKind,
                                     const std::string& itemType)
    : setKind_(std::move(setKind)), sourceOptions_(factory.NewSourceOptions(itemType)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

}  // namespace stilbrook
