#pragma once

#include <optional>
#include <string>
#include <string_view>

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

/// "<what> "<path>": <reason of errno>"
std::string FileErrorMessage(std::string_view what, const std::string& path, int error);

}  // namespace stilbrook
