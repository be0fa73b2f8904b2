#include "wizard/MongoCollectionDestController.h"

#include "mongo/MongoGlobalStore.h"
#include "mongo/MongoObjectFactory.h"
#include "session/MongoCollectionDestOptions.h"
#include "session/SourceOptions.h"
#include "wizard/MongoCollectionDestUIPackage.h"
#include "wizard/MongoCollectionDestView.h"

namespace stilbrook {

void TMongoCollectionDestController::CreateView() {
    auto& package = PackageAs<TMongoCollectionDestUIPackage>("TMongoCollectionDestUIPackage");
    SetView(std::make_unique<TMongoCollectionDestView>(package,
                                                       TMongoGlobalStore::MongoObjectFactory().Get().Dictionary()));
    DestView().OnLoadTypeChange = [this] {
        SaveOptions();
        if (OnLoadTypeChange) OnLoadTypeChange();
    };
}

void TMongoCollectionDestController::SaveOptions() {
    auto& options = OptionsAs<TMongoCollectionDestOptions>("TMongoCollectionDestOptions");
    options.Collection = DestView().CollectionText();
    options.LoadType = DestView().LoadTypeText();
}

void TMongoCollectionDestController::LoadOptions() {
    auto& options = OptionsAs<TMongoCollectionDestOptions>("TMongoCollectionDestOptions");
    DestView().SetCollectionText(options.Collection);
    DestView().SelectLoadType(options.LoadType);
}

void TMongoCollectionDestController::SourceChanged() {
    if (SourceOptions() != nullptr && View() != nullptr) {
        DestView().ProposeCollection(SourceOptions()->GetItemName());
    }
}

std::string TMongoCollectionDestController::ViewQuery() const {
    return "db." + OptionsAs<TMongoCollectionDestOptions>("TMongoCollectionDestOptions").Collection + ".find()";
}

TMongoCollectionDestView& TMongoCollectionDestController::DestView() const {
    return static_cast<TMongoCollectionDestView&>(*View());
}

}  // namespace stilbrook
