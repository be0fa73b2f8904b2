#include "app/Pellucor.h"

#include <cstdio>

#include "app/DisplayCheck.h"
#include "app/StopSignals.h"
#include "base/ConfigSettings.h"
#include "sqlserver/DBConvertObjectFactory.h"
#include "mongo/MongoConvertObjectFactory.h"
#include "log/Log.h"
#include "log/Logger.h"
#include "mongo/BsonDocument.h"
#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoObjectFactory.h"
#include "parsing/ParsingRegistration.h"
#include "platform/Exceptions.h"
#include "session/PellucorSessionObjectFactory.h"
#include "session/SessionServices.h"
#include "sqlserver/DBGlobalStore.h"
#include "sqlserver/DBObjectFactory.h"
#include "sqlserver/DBConnection.h"
#include "sqlserver/DBLogon.h"
#include "sqlserver/DBLogonOption.h"
#include "sqlserver/SSHConnection.h"
#include "sqlserver/UniDBDictionary.h"
#include "sqlserver/UniDBObjectFactory.h"

namespace stilbrook {

TPellucor::TPellucor() = default;

TPellucor::~TPellucor() {
    // The session factory goes first: its models hold the object factories.
    FreeSessionObjectFactory();
    FreeObjectFactories();
}

TPellucor& TPellucor::Pellucor() {
    auto* app = HasInstance() ? dynamic_cast<TPellucor*>(&Instance()) : nullptr;
    if (app == nullptr) throw EStilbrook("TPellucor not create.");
    return *app;
}

int TPellucor::RunCommandLine() {
    TServerLogon target;
    if (TMongoObjectFactory* mongo = mongoObjectFactory_.get()) {
        target.FromIni = [mongo](const std::string& file, const std::string& section) {
            return mongo->Logon().LogonFromIni(file, section);
        };
        target.FromParams = [mongo](const TParamList& params) {
            return mongo->Logon().LogonFromParams(params);
        };
    }
    // From the start: a signal during the logons stops the run before its
    // first item.
    TStopSignals signals;
    TPellucorCmdLineProcessor processor(&SessionObjectFactory(), SourceLogon(), target);
    return static_cast<int>(processor.Execute(Parameters()));
}

TServerLogon TPellucor::SourceLogon() {
    TServerLogon source;
    auto* database = dynamic_cast<TUniDBObjectFactory*>(dbObjectFactory_.get());
    if (database == nullptr) return source;
    source.FromIni = [database](const std::string& file, const std::string& section) {
        return database->Logon().LogonFromIni(file, section);
    };
    source.FromParams = [database](const TParamList& params) {
        return database->Logon().LogonFromParams(params);
    };
    return source;
}

int TPellucor::RunGui() {
    if (!TDisplayCheck::HasDisplay()) {
        std::fputs(TDisplayCheck::NoDisplayMessage().c_str(), stderr);
        return 1;
    }
    // The window has no place for them before it opens; whoever started
    // the program from a terminal sees them.
    for (const auto& warning : TConfigSettings::Current().Warnings) {
        TLog::GetLogger().Warn(warning);
        std::fprintf(stderr, "%s: %s\n", AppNameFromPath(ProgramPath()).c_str(), warning.c_str());
    }
    if (!guiRunner_) {
        std::fputs("stilbrook: this build has no graphical interface.\n", stderr);
        return 1;
    }
    return guiRunner_(*this);
}

TUniDBObjectFactory& TPellucor::SourceFactory() {
    auto* database = dynamic_cast<TUniDBObjectFactory*>(dbObjectFactory_.get());
    if (database == nullptr) throw EStilbrook("The source database factory is not created.");
    return *database;
}

TMongoObjectFactory& TPellucor::TargetFactory() {
    if (!mongoObjectFactory_) throw EStilbrook("The MongoDB factory is not created.");
    return *mongoObjectFactory_;
}

std::string TPellucor::GetSystemInfo() const {
    std::string info = TConvertApp::GetSystemInfo();
    try {
        auto* database = dynamic_cast<TUniDBObjectFactory*>(dbObjectFactory_.get());
        if (database != nullptr && database->Connection().IsConnected()) {
            auto& dictionary = dynamic_cast<TUniDBDictionary&>(database->Dictionary());
            info += "\r\nSource DB Version: " + std::to_string(dictionary.GetServerVersion());
        }
        if (mongoObjectFactory_ && mongoObjectFactory_->Connection().IsConnected()) {
            TBsonDocument command;
            command.AppendInt32("buildInfo", 1);
            info += "\r\nDest DB Version: " +
                    mongoObjectFactory_->Connection().RunCommand(command).GetString("version");
        }
    } catch (const std::exception& error) {
        // The report this text goes into matters more than the versions in it.
        info += std::string("\r\n") + error.what();
    }
    return info;
}

void TPellucor::CreateObjectFactories() {
    RegisterParsingClasses();
    // Without a window to ask, an unknown SSH host key fails the logon.
    auto database = std::make_unique<TUniDBObjectFactory>("MsSql", std::make_unique<TSSHConnection>());
    dbConvertObjectFactory_ = std::make_unique<TDBConvertObjectFactory>();
    dbConvertObjectFactory_->SetConnection(&database->Connection());
    dbObjectFactory_ = std::move(database);
    mongoObjectFactory_ = std::make_unique<TMongoObjectFactory>();
    mongoConvertObjectFactory_ = std::make_unique<TMongoConvertObjectFactory>();
    mongoConvertObjectFactory_->SetConnection(&mongoObjectFactory_->Connection());
    // The logons are the desktop's own, shared by its windows; the session
    // models are handed theirs.
    TDBGlobalStore::DBObjectFactory().Set(dbObjectFactory_.get());
    TMongoGlobalStore::MongoObjectFactory().Set(mongoObjectFactory_.get());
    SessionObjectFactory().SetServices(TSessionServices(dbObjectFactory_.get(), dbConvertObjectFactory_.get(),
                                                        mongoObjectFactory_.get(),
                                                        mongoConvertObjectFactory_.get()));
}

void TPellucor::FreeObjectFactories() {
    TDBGlobalStore::DBObjectFactory().Set(nullptr);
    TMongoGlobalStore::MongoObjectFactory().Set(nullptr);
    mongoConvertObjectFactory_.reset();
    dbConvertObjectFactory_.reset();
    mongoObjectFactory_.reset();
    dbObjectFactory_.reset();
}

TLogonOption* TPellucor::GetSourceLogonOption() {
    auto* database = dynamic_cast<TUniDBObjectFactory*>(dbObjectFactory_.get());
    return database ? &database->Logon().Options() : nullptr;
}

TLogonOption* TPellucor::GetTargetLogonOption() {
    return mongoObjectFactory_ ? &mongoObjectFactory_->Logon().Options() : nullptr;
}

std::unique_ptr<TConvertSessionObjectFactory> TPellucor::CreateSessionObjectFactory() {
    return std::make_unique<TPellucorSessionObjectFactory>();
}

}  // namespace stilbrook
