#include "tools/ServerMessageText.h"

#include "platform/TextUtil.h"
#include "sqlserver/UniError.h"

namespace stilbrook {

std::string ServerMessageText(const std::exception& error) {
    const std::string text = Trim(error.what());
    const auto* server = dynamic_cast<const EUniError*>(&error);
    if (server == nullptr || server->NativeError() == 0) return text;
    std::string heading = "Msg " + std::to_string(server->NativeError());
    if (server->Severity() != 0) heading += ", Level " + std::to_string(server->Severity());
    if (server->Line() != 0) heading += ", Line " + std::to_string(server->Line());
    return heading + ": " + text;
}

}  // namespace stilbrook
