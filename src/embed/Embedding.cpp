#include "embed/Embedding.h"

#include "platform/Exceptions.h"
#include "platform/TextUtil.h"

namespace stilbrook {

std::string TEmbedding::KindName(TKind kind) {
    switch (kind) {
        case TKind::Array: return "Array";
        case TKind::Document: return "Document";
        case TKind::Merged: return "Merged";
        case TKind::ManyToMany: return "ManyToMany";
    }
    return "Array";
}

TEmbedding::TKind TEmbedding::KindOf(const std::string& name) {
    for (TKind kind : {TKind::Array, TKind::Document, TKind::Merged, TKind::ManyToMany}) {
        if (SameText(name, KindName(kind))) return kind;
    }
    throw EStilbrook("Kind=" + name + " is none of Array, Document, Merged and ManyToMany.");
}

}  // namespace stilbrook
