#pragma once

#include "OwnedBson.h"

#include <bson/bson.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stilbrook::mongoserver {

/// One command as a client sent it: the body document, its database and any
/// OP_MSG document sequences (kind 1 sections such as "documents" of an
/// insert). Views into the connection's buffer, valid while it is handled.
class CommandRequest {
public:
    struct Sequence {
        std::string identifier;
        std::vector<std::string_view> documents;
    };

    CommandRequest(std::string_view body, std::string database, std::vector<Sequence> sequences)
        : body_(body), database_(std::move(database)), sequences_(std::move(sequences)) {}

    const bson_t* Body() const { return body_.get(); }
    const std::string& Database() const { return database_; }
    /// The command name: the body's first key.
    std::string Name() const;
    /// The body's first value as a string (the collection of most commands).
    std::string CollectionName() const;
    /// Documents given either as an array field of the body or as a
    /// document sequence with that identifier.
    std::vector<std::string_view> Documents(const char* field) const;
    /// A sub-document field of the body; empty view when absent.
    bool SubDocument(const char* field, bson_t& out) const;

private:
    BsonView body_;
    std::string database_;
    std::vector<Sequence> sequences_;
};

}  // namespace stilbrook::mongoserver
