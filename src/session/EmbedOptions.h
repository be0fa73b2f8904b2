#pragma once

#include <string>
#include <vector>

#include "session/DataConvertModel.h"
#include "embed/Embedding.h"

namespace stilbrook {

/// The tables a session embeds into the documents of its collections, each
/// in a section of its own ("Embed 1", "Embed 2", ...), a parent before the
/// embeddings that hang from it.
class TEmbedOptions : public TDataConvertModel {
public:
    static constexpr const char* kSectionPrefix = "Embed ";

    std::vector<TEmbedding> Embeddings;

    /// The embeddings of `collection` (compared ignoring case; an embedding
    /// that names none belongs to every collection of the session), in
    /// their order.
    std::vector<TEmbedding> Of(const std::string& collection) const;
    /// Adds one, checked as `LoadFrom` checks them; raises when it does not
    /// fit (its parent unknown, its path taken).
    void Add(const TEmbedding& embedding);
    /// Removes the embedding of `path` in `collection` and every one that
    /// hangs from it.
    void Remove(const std::string& collection, const std::string& path);

    /// Rewrites every "Embed N" section: a session saved over its own file
    /// keeps none it no longer has.
    void SaveTo(TIniFile& ini, const std::string& section) override;
    /// Raises for an embedding that cannot be: an unknown kind, a join
    /// without columns or with unpaired ones, a parent not defined before.
    void LoadFrom(const TIniFile& ini, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string GetDescription() const override;

private:
    static TEmbedding Read(const TIniFile& ini, const std::string& section);
    void Check(const TEmbedding& embedding, const std::vector<TEmbedding>& before) const;
};

}  // namespace stilbrook
