#pragma once

#include "controls/ButtonControl.h"
#include "controls/FormControls.h"
#include "controls/LabelControl.h"
#include "controls/TextControl.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

/// The preview of the first documents on the summary page: what is
/// previewed (a caption), the documents (a read-only text) and Refresh.
/// The page's own Back and Next are held while a preview reads. A page
/// without the text shows no preview.
class TDocumentPreviewUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Documents = form.Optional<TTextControl>("memPreview");
        if (Documents == nullptr) return;
        Caption = &form.Required<TLabelControl>("lblPreviewItem");
        Refresh = &form.Required<TButtonControl>("btnRefreshPreview");
        Back = form.Optional<TButtonControl>("btnBack");
        Next = form.Optional<TButtonControl>("btnNext");
    }

    TTextControl* Documents = nullptr;
    TLabelControl* Caption = nullptr;
    TButtonControl* Refresh = nullptr;
    TButtonControl* Back = nullptr;
    TButtonControl* Next = nullptr;
};

}  // namespace stilbrook
