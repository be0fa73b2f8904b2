#include "wizard/ConvertUIPackage.h"

#include "wizard/ConvertMiscUIPackage.h"
#include "wizard/ConvertRowsSelectUIPackage.h"
#include "wizard/EmbedUIPackage.h"
#include "wizard/MergeUIPackage.h"
#include "session/ConvertTypeOptions.h"
#include "wizard/VerifyUIPackage.h"
#include "wizard/WorkersUIPackage.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TConvertUIPackage::TConvertUIPackage(const TConvertTypeOptions& options) {
    const TWizardPartFactory factory = TWizardPartFactory::Current();
    source_ = factory.NewSourceAreaUIPackage(options);
    dest_ = factory.NewDestAreaUIPackage(options);
    itemMap_ = factory.NewItemMapUIPackage(options);
    fieldMap_ = factory.NewFieldMapUIPackage(options);
    preview_ = factory.NewPreviewUIPackage(options);
    rowsSelect_ = std::make_unique<TConvertRowsSelectUIPackage>();
    execute_ = factory.NewExecuteUIPackage(options);
    misc_ = std::make_unique<TConvertMiscUIPackage>();
    merge_ = std::make_unique<TMergeUIPackage>();
    incremental_ = factory.NewIncrementalUIPackage(options);
    verify_ = std::make_unique<TVerifyUIPackage>();
    // Only tables into their own collections have tables to load side by
    // side: the others fill one collection, one writer at a time.
    workers_ = std::make_unique<TWorkersUIPackage>(options.Shape() == TSessionShape::NToN);
    embed_ = std::make_unique<TEmbedUIPackage>();
}

TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::Bind(TFormControls& form) {
    SetForm(form);
    for (TUIPackage* area : {source_.get(), dest_.get(), itemMap_.get(), fieldMap_.get(), preview_.get(),
                             rowsSelect_.get(), execute_.get(), misc_.get(), merge_.get(), incremental_.get(),
                             verify_.get(), workers_.get(), embed_.get()}) {
        area->Bind(form);
    }
}

}  // namespace stilbrook
