#include "engine/FilterDataReader.h"

namespace stilbrook {

std::string TFilterDataReader::GetInfoText() const {
    return "FilterDataReader class " + ClassName() + "\r\n" + " " + inner_->GetInfoText();
}

}  // namespace stilbrook
