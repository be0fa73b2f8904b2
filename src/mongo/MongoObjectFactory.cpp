#include "mongo/MongoObjectFactory.h"

namespace stilbrook {

TMongoObjectFactory::TMongoObjectFactory() : dictionary_(&logon_.Connection()) {}

}  // namespace stilbrook
