#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace stilbrook {

/// The whole content of a file; std::nullopt when it does not exist.
/// Throws EInOutError when it exists but cannot be read.
std::optional<std::string> ReadFileIfExists(const std::string& path);

/// Replaces the file's content (creating it with `mode` when missing).
/// Throws EInOutError.
void WriteWholeFile(const std::string& path, std::string_view content, unsigned mode = 0644);

/// Writes `content` to a fresh 0600 temporary file beside `path`, flushes it
/// to disk and renames it over `path`, so readers see the old or the new file,
/// never a part. Throws EInOutError.
void ReplaceFileAtomically(const std::string& path, std::string_view content);

/// Opens `path` for writing as `std::fopen` does with "wb" (`append`
/// false) or "ab" (true), but a file it creates is readable by its owner
/// only (0600): rejected rows and run logs hold the rows of tables. A file
/// that exists keeps its mode. Answers nullptr with errno set on failure.
std::FILE* OpenOwnerOnlyFile(const std::string& path, bool append);

/// Creates the folder and each missing folder above it, readable by their
/// owner only (0700); folders that exist keep their mode. Sets `error` when
/// one cannot be made or is no folder.
void CreateOwnerOnlyFolders(const std::string& path, std::error_code& error);

/// "<what> "<path>": <reason of errno>"
std::string FileErrorMessage(std::string_view what, const std::string& path, int error);

}  // namespace stilbrook
