#pragma once

#include <memory>

#include "app/DataApp.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TLogonBatchFileCreator;
class TLogonOption;

/// An application that runs conversion sessions: it owns the session object
/// factory and publishes it for the rest of the process.
class TConvertApp : public TDataApp {
public:
    ~TConvertApp() override;

    /// The singleton as a conversion application; raises "TConvertApp not
    /// create." when there is none.
    static TConvertApp& ConvertApp();

    virtual void CreateObjectFactories() = 0;
    virtual void FreeObjectFactories() = 0;
    virtual std::unique_ptr<TConvertSessionObjectFactory> CreateSessionObjectFactory() = 0;
    /// Whether the database reader renders dates in fixed ISO-like text.
    virtual bool UseIsoDateTimeText() const { return false; }
    virtual TLogonOption* GetSourceLogonOption() = 0;
    virtual TLogonOption* GetTargetLogonOption() = 0;

    TConvertSessionObjectFactory& SessionObjectFactory() const { return *sessionObjectFactory_; }
    /// Writes batch files (shell scripts) that run a session with both logons.
    TLogonBatchFileCreator& BatchFileCreator() const { return *batchFileCreator_; }

protected:
    TConvertApp();
    /// The construction steps that need the product's overrides: the session
    /// object factory, the object factories and the process-wide stores. The
    /// product's `Instance` calls it right after constructing the object.
    void Construct();
    /// Frees the session object factory first, as the end of a run requires;
    /// the product's destructor calls it before freeing its object factories.
    void FreeSessionObjectFactory();

private:
    std::unique_ptr<TConvertSessionObjectFactory> sessionObjectFactory_;
    std::unique_ptr<TLogonBatchFileCreator> batchFileCreator_;
};

}  // namespace stilbrook
