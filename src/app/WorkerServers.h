#pragma once

#include <memory>

#include "app/PellucorCmdLineProcessor.h"

namespace stilbrook {

class TConvertSessionObjectFactory;
class TDBConvertObjectFactory;
class TMongoConvertObjectFactory;
class TMongoObjectFactory;
class TUniDBObjectFactory;

/// The servers of one more worker of a command-line run that loads items
/// side by side: connections of its own to SQL Server and MongoDB, logged on
/// as the run's first ones were, and a session object factory that hands
/// them to the session the worker loads.
class TWorkerServers {
public:
    TWorkerServers();
    ~TWorkerServers();
    TWorkerServers(const TWorkerServers&) = delete;
    TWorkerServers& operator=(const TWorkerServers&) = delete;

    TServerLogon SourceLogon();
    TServerLogon TargetLogon();
    TConvertSessionObjectFactory& Sessions() { return *sessions_; }

private:
    std::unique_ptr<TUniDBObjectFactory> database_;
    std::unique_ptr<TDBConvertObjectFactory> readers_;
    std::unique_ptr<TMongoObjectFactory> mongo_;
    std::unique_ptr<TMongoConvertObjectFactory> writers_;
    std::unique_ptr<TConvertSessionObjectFactory> sessions_;
};

}  // namespace stilbrook
