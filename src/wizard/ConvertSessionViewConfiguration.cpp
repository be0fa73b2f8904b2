#include "wizard/ConvertSessionViewConfiguration.h"

#include "session/ConvertSession.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/DestOptions.h"
#include "session/DestSetOptions.h"
#include "session/EmbedOptions.h"
#include "session/ItemMapOptions.h"
#include "session/MergeOptions.h"
#include "session/SourceOptions.h"
#include "session/SourceSetOptions.h"
#include "session/VerifyOptions.h"
#include "wizard/ConvertMiscController.h"
#include "wizard/ConvertRowsSelectController.h"
#include "wizard/ConvertSessionExecuteController.h"
#include "wizard/ConvertUIPackage.h"
#include "wizard/DestSetController.h"
#include "wizard/EmbedController.h"
#include "wizard/FieldMapController.h"
#include "wizard/IncrementalController.h"
#include "wizard/MergeController.h"
#include "wizard/ItemMapController.h"
#include "wizard/DocumentPreviewController.h"
#include "wizard/VerifyController.h"
#include "wizard/WorkersController.h"
#include "wizard/WizardPartFactory.h"

namespace stilbrook {

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& package,
                                                                   TSessionManager& sessionManager)
    : session_(session), package_(package), agent_(session, mapper_, sessionManager) {
    CreateControllers();
    for (TDataConvertController* controller :
         {source_.get(), static_cast<TDataConvertController*>(dest_.get()),
          static_cast<TDataConvertController*>(itemMap_.get()), static_cast<TDataConvertController*>(fieldMap_.get()),
          static_cast<TDataConvertController*>(preview_.get()), rowsSelect_.get(),
          static_cast<TDataConvertController*>(execute_.get()), misc_.get(),
          static_cast<TDataConvertController*>(merge_.get()),
          static_cast<TDataConvertController*>(incremental_.get()),
          static_cast<TDataConvertController*>(verify_.get()),
          static_cast<TDataConvertController*>(workers_.get()),
          static_cast<TDataConvertController*>(embed_.get())}) {
        mapper_.AddController(controller);
    }
    BindOptions();
    InitControllers();
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

void TConvertSessionViewConfiguration::CreateControllers() {
    const TWizardPartFactory factory = TWizardPartFactory::Current();
    const TConvertTypeOptions& type = session_.ConvertTypeOptions();
    source_ = factory.NewSourceSetController(type);
    source_->OnChange = [this](const void*) { SourceChanged(); };
    dest_ = factory.NewDestSetController(type);
    dest_->OnChange = [this](const void*) { DestChanged(); };
    dest_->OnLoadTypeChange = [this] { merge_->LoadTypeChanged(); };
    itemMap_ = factory.NewItemMapController(type);
    fieldMap_ = factory.NewFieldMapController(type);
    fieldMap_->OnChange = [this](const void*) { FieldMapChanged(); };
    preview_ = std::make_unique<TDocumentPreviewController>();
    rowsSelect_ = std::make_unique<TConvertRowsSelectController>();
    execute_ = factory.NewExcuteController(type);
    misc_ = std::make_unique<TConvertMiscController>();
    merge_ = std::make_unique<TMergeController>();
    incremental_ = std::make_unique<TIncrementalController>();
    verify_ = std::make_unique<TVerifyController>();
    workers_ = std::make_unique<TWorkersController>();
    embed_ = std::make_unique<TEmbedController>();
}

void TConvertSessionViewConfiguration::BindOptions() {
    source_->SetOptions(&session_.SourceSet());
    dest_->SetOptions(&session_.DestSet());
    dest_->SetSourceOptions(&session_.SourceSet());
    itemMap_->SetOptions(&session_.ItemMap());
    itemMap_->OnViewSourceData = [this](const std::string& schema, const std::string& table) {
        if (OnViewSourceData) OnViewSourceData(schema, table);
    };
    fieldMap_->SetSourceOptions(&session_.SourceSet().SourceOptions());
    fieldMap_->SetDestOptions(&session_.DestSet().DestOptions());
    rowsSelect_->SetOptions(&session_.RowsSelect());
    execute_->SetSession(&session_);
    misc_->SetOptions(&session_.Misc());
    merge_->SetOptions(&session_.Merge());
    merge_->SetSourceOptions(&session_.SourceSet().SourceOptions());
    merge_->SetDestSet(&session_.DestSet());
    incremental_->SetOptions(&session_.Merge());
    incremental_->SetSourceOptions(&session_.SourceSet().SourceOptions());
    incremental_->SetReadEverything(&session_.ReadEverything);
    preview_->SetSession(&session_);
    verify_->SetOptions(&session_.Verify());
    workers_->SetOptions(&session_.Misc());
    embed_->SetOptions(&session_.Embeds());
    embed_->SetSession(&session_);
}

void TConvertSessionViewConfiguration::InitControllers() {
    source_->Init(&package_.Source());
    dest_->Init(&package_.Dest());
    itemMap_->Init(&package_.ItemMap());
    fieldMap_->Init(&package_.FieldMap());
    preview_->Init(&package_.Preview());
    rowsSelect_->Init(&package_.RowsSelect());
    execute_->Init(&package_.Execute());
    misc_->Init(&package_.Misc());
    merge_->Init(&package_.Merge());
    incremental_->Init(&package_.Incremental());
    verify_->Init(&package_.Verify());
    workers_->Init(&package_.Workers());
    embed_->Init(&package_.Embed());
}

void TConvertSessionViewConfiguration::SourceChanged() {
    dest_->SourceChanged();
    itemMap_->SourceChanged();
    fieldMap_->SourceChanged();
    preview_->SourceChanged();
    merge_->SourceChanged();
    incremental_->SourceChanged();
}

void TConvertSessionViewConfiguration::DestChanged() {
    itemMap_->DestChanged();
    fieldMap_->CollectionChanged();
}

void TConvertSessionViewConfiguration::FieldMapChanged() { preview_->FieldMapChanged(); }

void TConvertSessionViewConfiguration::LoadFile(const std::string& fileName) { agent_.LoadFile(fileName); }

bool TConvertSessionViewConfiguration::Run() { return execute_->Run(); }

void TConvertSessionViewConfiguration::Stop() { execute_->Stop(); }

void TConvertSessionViewConfiguration::View() {
    if (OnView) OnView(dest_->ViewQuery());
}

}  // namespace stilbrook
