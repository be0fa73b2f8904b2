#include "app/LogonBatchOptions.h"

#include "base/LogonOption.h"

namespace stilbrook {

bool TLogonBatchOptions::Validate() {
    for (TLogonOption* option : {SourceLogonOption, TargetLogonOption}) {
        if (option != nullptr && !option->Validate()) {
            ErrorMessage = option->ErrorMessage;
            return false;
        }
    }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::Save() {
    if (SourceLogonOption != nullptr) SourceLogonOption->SaveToIni(SessionFile, kSourceSection);
    if (TargetLogonOption != nullptr) TargetLogonOption->SaveToIni(SessionFile, kTargetSection);
    TBatchOptions::Save();
}

}  // namespace stilbrook
