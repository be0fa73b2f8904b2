/*
 * Keeps a crontab's text in one file; a missing file and an empty one read alike.
 */
#include "app/CrontabFile.h"

#include "platform/FileIo.h"

namespace stilbrook {

std::string TCrontabFile::Read() const { return ReadFileIfExists(fileName_).value_or(""); }

void TCrontabFile::Write(const std::string& text) { ReplaceFileAtomically(fileName_, text); }

}  // namespace stilbrook
