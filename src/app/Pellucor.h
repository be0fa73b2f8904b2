#pragma once

#include <functional>
#include <memory>

#include "app/ConvertApp.h"
#include "app/PellucorCmdLineProcessor.h"

namespace stilbrook {

class TDBConvertObjectFactory;
class TDBObjectFactory;
class TMongoConvertObjectFactory;
class TMongoObjectFactory;
class TUniDBObjectFactory;

/// The product family: a relational source database into MongoDB. It owns
/// the object factories of both sides and starts the two runs.
class TPellucor : public TConvertApp {
public:
    ~TPellucor() override;

    /// The singleton as a TPellucor; raises "TPellucor not create." when there is none.
    static TPellucor& Pellucor();

    /// Runs the session the parameters name; answers the exit status.
    int RunCommandLine() override;
    int RunGui() override;
    std::string GetSystemInfo() const override;
    void CreateObjectFactories() override;
    void FreeObjectFactories() override;
    std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() override;
    /// The desktop application: runs the main window until it closes and
    /// answers the exit status. The executable installs it, so that this
    /// layer needs no widget toolkit.
    using TGuiRunner = std::function<int(TPellucor& app)>;
    void SetGuiRunner(TGuiRunner runner) { guiRunner_ = std::move(runner); }
    /// The source and target object factories the main window logs on with.
    TUniDBObjectFactory& SourceFactory();
    TMongoObjectFactory& TargetFactory();

    /// The options of the SQL Server logon and of the MongoDB logon.
    TLogonOption* GetSourceLogonOption() override;
    TLogonOption* GetTargetLogonOption() override;

protected:
    TPellucor();
    /// How the command-line run logs on to the source database.
    TServerLogon SourceLogon();

private:
    std::unique_ptr<TDBObjectFactory> dbObjectFactory_;
    std::unique_ptr<TMongoObjectFactory> mongoObjectFactory_;
    std::unique_ptr<TDBConvertObjectFactory> dbConvertObjectFactory_;
    std::unique_ptr<TMongoConvertObjectFactory> mongoConvertObjectFactory_;
    TGuiRunner guiRunner_;
};

}  // namespace stilbrook
