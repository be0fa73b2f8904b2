#include "engine/DataWriter.h"

namespace stilbrook {

std::string TDataWriter::GetInfoText() const {
    return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + GetDescription();
}

}  // namespace stilbrook
