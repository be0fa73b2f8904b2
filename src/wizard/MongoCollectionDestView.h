#pragma once

#include <string>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TMongoCollectionDestUIPackage;
class TMongoDictionary;

/// The collection and load type of a one-collection destination.
class TMongoCollectionDestView : public TDataConvertView {
public:
    /// Lists the collections of the target database.
    TMongoCollectionDestView(TMongoCollectionDestUIPackage& package, TMongoDictionary& dictionary);

    /// A new load type leaves the column map as it is: the controller only
    /// stores it and tells whoever shows the merge settings.
    std::function<void()> OnLoadTypeChange;

    /// "Input collection name" when the trimmed collection text is empty; a
    /// name MongoDB would refuse is refused here, before the run, with why.
    bool Validate() override;

    std::string CollectionText() const;
    void SetCollectionText(const std::string& text);
    std::string LoadTypeText() const;
    /// Selects the item of exactly that text; none when absent.
    void SelectLoadType(const std::string& text);
    /// Puts the name in the collection text and, when that is not empty,
    /// reports a change.
    void ProposeCollection(const std::string& name);

private:
    TMongoCollectionDestUIPackage& package_;
    std::string database_;
};

}  // namespace stilbrook
