#pragma once

namespace stilbrook {

/// Registers the parsing classes that are created by name.
void RegisterParsingClasses();

}  // namespace stilbrook
