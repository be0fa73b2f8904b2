#pragma once

#include <memory>
#include <string>

#include "app/BatchFileCreator.h"

namespace stilbrook {

class TLogonOption;
class TLogonBatchOptions;

/// Makes batch-file options that carry the application's two logons, and
/// the texts the window shows about them (never a password).
class TLogonBatchFileCreator : public TBatchFileCreator {
public:
    TLogonBatchFileCreator() = default;
    /// Both borrowed from the application; either may be null.
    TLogonBatchFileCreator(TLogonOption* source, TLogonOption* target)
        : SourceLogonOption(source), TargetLogonOption(target) {}

    /// "task" (ignoring case) names the session file with "task=" instead.
    std::string Mode;
    TLogonOption* SourceLogonOption = nullptr;
    TLogonOption* TargetLogonOption = nullptr;

    std::unique_ptr<TBatchOptions> CreateOptions() const override;
    std::unique_ptr<TLogonBatchOptions> CreateLogonOptions() const;
    /// "Task File" in task mode, else "Session File".
    std::string SessionFileCaption() const;

    /// "SQL Server (Source DB)"; empty without a source logon.
    std::string SourceDBType() const;
    /// "Mongo (Target DB)"; empty without a target logon.
    std::string TargetDBType() const;
    /// The logon's command-line parameters with the password masked.
    std::string SourceDBOptionString() const;
    std::string TargetDBOptionString() const;

    /// The first password="..." value replaced by six asterisks. Given the
    /// password itself, the whole of it is masked even when it holds a
    /// double quote.
    static std::string MaskPassword(const std::string& params, const std::string& password = {});

private:
    bool IsTaskMode() const;
};

}  // namespace stilbrook
