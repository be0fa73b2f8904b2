/*
 * Ties one libbson context to the object's lifetime, freeing it on destruction.
 */
#include "mongo/ObjectIdSource.h"

#include <bson/bson.h>

namespace stilbrook {

TObjectIdSource::TObjectIdSource() : context_(bson_context_new(BSON_CONTEXT_NONE)) {}

TObjectIdSource::~TObjectIdSource() { bson_context_destroy(context_); }

}  // namespace stilbrook
