#pragma once

#include <string>

namespace stilbrook {

/// The per-user data folder of a product: `$XDG_DATA_HOME/<name>/`
/// (`~/.local/share/<name>/` when unset), created on demand. The result ends
/// with "/". Throws EStilbrook "Cannot create \"<folder>\"" when the folder
/// cannot be created.
std::string ProductDataFolder(const std::string& name);

/// The user's documents folder for this product: XDG_DOCUMENTS_DIR from
/// `$XDG_CONFIG_HOME/user-dirs.dirs` (else `~/Documents`) + "/Stilbrook/".
/// Not created here; ends with "/".
std::string DocumentsFolder();

/// The user's home folder ($HOME, else the password database).
std::string HomeFolder();

/// The user's configuration folder: $XDG_CONFIG_HOME (`~/.config` when unset
/// or not absolute). No trailing "/".
std::string ConfigFolder();

}  // namespace stilbrook
