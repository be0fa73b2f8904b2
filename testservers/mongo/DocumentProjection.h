#pragma once

#include <bson/bson.h>

#include <map>
#include <string>

namespace stilbrook::mongoserver {

/// A find projection: either inclusion ({a: 1, "b.c": 1}) or exclusion
/// ({a: 0}); _id is kept unless excluded explicitly.
class DocumentProjection {
public:
    /// definition may be null or empty (no projection). Throws CommandError.
    explicit DocumentProjection(const bson_t* definition);

    bool Empty() const { return empty_; }
    void Apply(const bson_t* doc, bson_t* out) const;

private:
    struct Node {
        bool leaf = false;
        std::map<std::string, Node, std::less<>> children;
    };

    void AddPath(const std::string& path);
    void ApplyNode(const Node& node, const bson_t* doc, bson_t* out, bool topLevel) const;
    void ApplyToArray(const Node& node, bson_iter_t* array, bson_t* out) const;

    Node root_;
    bool empty_ = true;
    bool inclusion_ = false;
    bool includeId_ = true;
};

}  // namespace stilbrook::mongoserver
