#include "log/DebugHelper.h"

#include "log/MemoryLogAppender.h"

namespace stilbrook {

std::string TDebugHelper::GetLogText() { return DebugLog().GetText(); }

void TDebugHelper::ClearLog() { DebugLog().Clear(); }

}  // namespace stilbrook
