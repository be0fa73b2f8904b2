#pragma once

#include <string>

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TConvertMiscUIPackage;

/// The errors an item may have and the run's log file (`TConvertMiscOptions`).
/// It wires its two controls itself.
class TConvertMiscController : public TDataConvertController {
public:
    /// The log file starts as today's file in the product's data folder.
    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;

    /// "<data folder>/yyyymmdd.log" for today.
    static std::string DefaultLogFile();

private:
    TConvertMiscUIPackage& MiscPackage() const;
    /// A name that cannot be written to is refused with a message and cleared.
    void CheckLogFile();
};

}  // namespace stilbrook
