/*
 * Holds the fixed table of conversion kinds and builds the wizard that belongs to an entry. Of()
 * finds an entry by position. NewWizard() turns the entry's ConvertType into options, picks the
 * wizard class and attaches the viewing hooks before the wizard passes to the caller, who owns it.
 */
#include "ui/main/WizardKinds.h"

#include <QApplication>

#include "session/ConvertTypeOptions.h"
#include "ui/controls/QtControl.h"
#include "ui/query/MongoQueryForm.h"
#include "ui/query/ViewDataForm.h"
#include "wizard/1To1Wizard.h"
#include "wizard/ConvertSessionViewConfiguration.h"
#include "wizard/NTo1Wizard.h"
#include "wizard/NToNWizard.h"

namespace stilbrook {

// The order must follow the values of TMainForm::TKind, because Of() uses the kind as the index.
// The static table is built on the first call and lives until the program ends, so returned
// references stay valid.
const std::array<TWizardKind, 4>& TWizardKinds::All() {
    using K = TMainForm::TKind;
    static const std::array<TWizardKind, 4> kinds = {{
        {K::Table, "TableToMongoCollection", "actTableToCollection", "actTableToCollectionSession",
         "Table To Collection Session", "Convert Table To Collection Session File (*.uld)", "uld"},
        {K::Query, "QueryToMongoCollection", "actQueryToCollection", "actQueryToCollectionSession",
         "Query To Collection Session", "Convert Query To Collection Session File (*.ulq)", "ulq"},
        {K::Tables, "TableSetToMongoCollectionSet", "actTablesToCollections", "actTablesToCollectionsSession",
         "Tables To Collections Session", "Convert Tables To Collections Session File (*.ula)", "ula"},
        {K::SimilarTables, "TableSetToMongoCollection", "actTablesToCollection", "actTablesToCollectionSession",
         "Similar Tables To 1 Collection Session", "Convert Similar Tables To 1 Collection Session File (*.uls)",
         "uls"},
    }};
    return kinds;
}

const TWizardKind& TWizardKinds::Of(TMainForm::TKind kind) { return All().at(static_cast<std::size_t>(kind)); }

std::unique_ptr<TConvertWizard> TWizardKind::NewWizard(TSessionManager& manager) const {
    TConvertTypeOptions options(ConvertType);
    std::unique_ptr<TConvertWizard> wizard;
    // Table and Query share a wizard class and differ in the options. A new kind needs a case
    // here, as `wizard` would otherwise still be null in the calls below.
    switch (Kind) {
        case TMainForm::TKind::Table:
        case TMainForm::TKind::Query:
            wizard = std::make_unique<T1To1Wizard>(options, manager);
            break;
        case TMainForm::TKind::Tables:
            wizard = std::make_unique<TNToNWizard>(options, manager);
            break;
        case TMainForm::TKind::SimilarTables:
            wizard = std::make_unique<TNTo1Wizard>(options, manager);
            break;
    }
    wizard->Create();
    wizard->Configuration().OnView = &TMongoQueryForm::ShowModalOnTarget;
    // The active window is looked up when the source data is viewed, not when the wizard is built.
    wizard->Configuration().OnViewSourceData = [](const std::string& schema, const std::string& table) {
        RunUserAction(QApplication::activeWindow(), [&] { TViewDataForm::ShowTable(schema, table); });
    };
    return wizard;
}

}  // namespace stilbrook
