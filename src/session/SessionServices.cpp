#include "session/SessionServices.h"

#include <string>

#include "platform/Exceptions.h"

namespace stilbrook {

namespace {

template <class T>
T& Given(T* service, const char* what) {
    if (service == nullptr) throw EStilbrook(std::string(what) + " not available.");
    return *service;
}

}  // namespace

TDBObjectFactory& TSessionServices::Database() const { return Given(database_, "Database object factory"); }

TDBConvertObjectFactory& TSessionServices::Readers() const {
    return Given(readers_, "Database convert object factory");
}

TMongoObjectFactory& TSessionServices::Mongo() const { return Given(mongo_, "MongoDB object factory"); }

TMongoConvertObjectFactory& TSessionServices::Writers() const {
    return Given(writers_, "MongoDB convert object factory");
}

}  // namespace stilbrook
