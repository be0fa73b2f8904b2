/*
 * Guards access to the item list and to the two option sets, which are plain pointers that must be
 * set before SourceSet or DestSet is called.
 */
#include "session/ItemMapDestColumnOptions.h"

#include "platform/Exceptions.h"

namespace stilbrook {

std::string TItemMapDestColumnOptions::GetDestName(int index) const {
    // With three items, 0 to 2 pass, while -1 and 3 throw.
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        throw EListError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return items_[static_cast<std::size_t>(index)].DestName;
}

TSourceSetOptions& TItemMapDestColumnOptions::SourceSet() const {
    if (sourceSet_ == nullptr) throw EStilbrook(ClassName() + " has no source set.");
    return *sourceSet_;
}

TDestSetOptions& TItemMapDestColumnOptions::DestSet() const {
    if (destSet_ == nullptr) throw EStilbrook(ClassName() + " has no destination set.");
    return *destSet_;
}

}  // namespace stilbrook
