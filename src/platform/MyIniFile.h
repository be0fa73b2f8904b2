#pragma once

#include "platform/IniFile.h"

namespace stilbrook {

/// The INI reader used to load sessions: reads values of up to 307,200
/// characters whole (long queries, long field maps); longer ones are cut.
class TMyIniFile : public TIniFile {
public:
    using TIniFile::TIniFile;
    static constexpr std::size_t kMaxValueLength = 307200;

protected:
    std::size_t MaxValueLength() const override { return kMaxValueLength; }
};

}  // namespace stilbrook
