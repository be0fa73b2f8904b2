/*
 * Builds and tears down the process-wide objects a conversion needs. Construct runs once the
 * product object exists, because it calls the product's overrides, and it publishes a raw pointer
 * to a factory this object owns.
 */
#include "app/ConvertApp.h"

#include "app/AppSettings.h"
#include "app/LogonBatchFileCreator.h"
#include "base/ConfigSettings.h"
#include "platform/Exceptions.h"
#include "session/ConvertGlobalStore.h"
#include "session/ConvertSessionObjectFactory.h"
#include "sqlserver/DBReadSettings.h"

namespace stilbrook {

TConvertApp::TConvertApp() = default;

// When the product's destructor has already freed the factory, this second call only clears
// pointers that are already null.
TConvertApp::~TConvertApp() { FreeSessionObjectFactory(); }

void TConvertApp::FreeSessionObjectFactory() {
    // Withdrawn before the factory is destroyed, so the global store does not point at a dead
    // object.
    TConvertGlobalStore::SessionObjectFactory().Set(nullptr);
    sessionObjectFactory_.reset();
}

TConvertApp& TConvertApp::ConvertApp() {
    auto* app = HasInstance() ? dynamic_cast<TConvertApp*>(&Instance()) : nullptr;
    if (app == nullptr) throw EStilbrook("TConvertApp not create.");
    return *app;
}

void TConvertApp::Construct() {
    // First: the factories make the SQL Server connection, which takes its
    // ODBC driver and attributes from config.ini when it is made.
    TConfigSettings::Load();
    sessionObjectFactory_ = CreateSessionObjectFactory();
    CreateObjectFactories();
    TConvertGlobalStore::SessionObjectFactory().Set(sessionObjectFactory_.get());
    TDBReadSettings::SetUseIsoDateTimeText(UseIsoDateTimeText());
    batchFileCreator_ =
        std::make_unique<TLogonBatchFileCreator>(GetSourceLogonOption(), GetTargetLogonOption());
    TAppSettings::Load();
}

}  // namespace stilbrook
