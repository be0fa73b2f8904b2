#pragma once

#include <string>

namespace stilbrook {

/// Root of the classes that are created by name or described by their class
/// name in logs ("DataReader class TUniDBReader").
class TObject {
public:
    virtual ~TObject() = default;

    /// The class name of the dynamic type without namespace, e.g. "TTableSourceOptions".
    std::string ClassName() const;
};

/// The unqualified name of a type as the compiler records it.
std::string DemangledClassName(const char* mangledName);

}  // namespace stilbrook
