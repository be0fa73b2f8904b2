#include "wizard/FieldsMapper.h"

#include "base/RttiUtil.h"
#include "session/MongoCollectionItemMapDestColumnOptions.h"
#include "wizard/FieldMapView.h"
#include "wizard/ModalForm.h"

namespace stilbrook {

TFieldsMapper::TFieldsMapper(TSourceOptions& source, TDestOptions& dest,
                             TMongoCollectionItemMapDestColumnOptions& maps)
    : source_(source), dest_(dest), maps_(maps) {}

TFieldsMapper::~TFieldsMapper() = default;

void TFieldsMapper::EnsureBound() {
    if (bound_) return;
    dialog_ = TRttiUtil::CreateAs<TModalForm>(TRttiUtil::QualifiedName("MapFieldsDlg"), "TMapFieldsDlg");
    package_.Bind(dialog_->Controls());
    controller_.Headers = {"Include", "Source Field", "Destination Field", "Date Format", ""};
    controller_.SetSourceOptions(&source_);
    controller_.SetDestOptions(&dest_);
    controller_.Init(&package_);
    bound_ = true;
}

void TFieldsMapper::StoreAutomaticMap(const std::string& sourceName) {
    EnsureBound();
    controller_.DestChanged();
    maps_.SetFieldsMap(sourceName, controller_.MapText());
}

bool TFieldsMapper::Execute(const std::string& sourceName) {
    EnsureBound();
    if (const std::string* stored = maps_.FindFieldsMap(sourceName)) {
        controller_.LoadMapText(*stored);
    } else {
        controller_.DestChanged();
    }
    if (!dialog_->ShowModal()) return false;
    maps_.SetFieldsMap(sourceName, controller_.MapText());
    return true;
}

}  // namespace stilbrook
