#include "wizard/MongoCollectionDestView.h"

#include "mongo/MongoDictionary.h"
#include "mongo/MongoNames.h"
#include "platform/TextUtil.h"
#include "wizard/MongoCollectionDestUIPackage.h"

namespace stilbrook {

TMongoCollectionDestView::TMongoCollectionDestView(TMongoCollectionDestUIPackage& package,
                                                   TMongoDictionary& dictionary)
    : package_(package), database_(dictionary.GetDatabaseName()) {
    package_.Collection->SetItems(dictionary.GetCollections());
    package_.Collection->SetText("");
    package_.Collection->OnChange = [this] { DoChange(package_.Collection); };
    package_.LoadType->OnChange = [this] {
        if (!EventsSuspended() && OnLoadTypeChange) OnLoadTypeChange();
    };
}

bool TMongoCollectionDestView::Validate() {
    if (Trim(CollectionText()).empty()) {
        package_.Form()->ShowMessage("Input collection name");
        package_.Collection->SetFocus();
        return false;
    }
    const std::string problem = TMongoNames::TargetCollectionProblem(database_, CollectionText());
    if (!problem.empty()) {
        package_.Form()->ShowMessage("MongoDB cannot take the collection name \"" + CollectionText() + "\": " +
                                     problem + ".");
        package_.Collection->SetFocus();
        return false;
    }
    return true;
}

std::string TMongoCollectionDestView::CollectionText() const { return package_.Collection->Text(); }

void TMongoCollectionDestView::SetCollectionText(const std::string& text) { package_.Collection->SetText(text); }

std::string TMongoCollectionDestView::LoadTypeText() const {
    return package_.LoadType->ItemIndex() < 0 ? std::string() : package_.LoadType->Text();
}

void TMongoCollectionDestView::SelectLoadType(const std::string& text) {
    package_.LoadType->SetItemIndex(package_.LoadType->IndexOf(text));
}

void TMongoCollectionDestView::ProposeCollection(const std::string& name) {
    SetCollectionText(name);
    if (!CollectionText().empty()) DoChange(package_.Collection);
}

}  // namespace stilbrook
