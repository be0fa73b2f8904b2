#pragma once

#include "app/BatchOptions.h"

namespace stilbrook {

class TLogonOption;

/// A batch file whose run logs on to SQL Server and MongoDB from the
/// session file: `Save` first writes both logons into the session file's
/// "SourceDB" and "TargetDB" sections, so the script itself carries no
/// server, user or password.
class TLogonBatchOptions : public TBatchOptions {
public:
    static constexpr const char* kSourceSection = "SourceDB";
    static constexpr const char* kTargetSection = "TargetDB";

    /// Borrowed from the application; either may be absent.
    TLogonOption* SourceLogonOption = nullptr;
    TLogonOption* TargetLogonOption = nullptr;

    /// The logons' own checks first, then the file names.
    bool Validate() override;
    /// The logon sections (passwords enciphered, the session file readable
    /// by its owner only), then the script.
    void Save() override;
};

}  // namespace stilbrook
