#include "engine/DataReader.h"

namespace stilbrook {

std::string TDataReader::GetPositionText() const {
    return " Row " + std::to_string(GetRecordIndex());
}

std::string TDataReader::GetInfoText() const {
    return "DataReader class " + ClassName() + "\r\n" + " Desc: " + GetDescription();
}

}  // namespace stilbrook
