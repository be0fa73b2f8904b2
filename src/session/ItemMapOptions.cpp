/*
 * Takes the item count from the source set and hands out both sets by reference, throwing while
 * the pointer asked for is still null.
 */
#include "session/ItemMapOptions.h"

#include "platform/Exceptions.h"
#include "session/SourceSetOptions.h"

namespace stilbrook {

int TItemMapOptions::GetItemCount() const { return SourceSet().GetItemCount(); }

TSourceSetOptions& TItemMapOptions::SourceSet() const {
    if (sourceSet_ == nullptr) throw EStilbrook(ClassName() + " has no source set.");
    return *sourceSet_;
}

TDestSetOptions& TItemMapOptions::DestSet() const {
    if (destSet_ == nullptr) throw EStilbrook(ClassName() + " has no destination set.");
    return *destSet_;
}

}  // namespace stilbrook
