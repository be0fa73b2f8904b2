#pragma once

#include "controls/ButtonControl.h"
#include "controls/CheckControl.h"
#include "controls/ComboControl.h"
#include "controls/FormControls.h"
#include "controls/GridControl.h"
#include "controls/LabelControl.h"
#include "controls/SpinControl.h"
#include "controls/TextControl.h"
#include "controls/TreeControl.h"
#include "wizard/DocumentPreviewUIPackage.h"
#include "wizard/UIPackage.h"

namespace stilbrook {

/// The embedded tables page: the collection it shapes (a page of one
/// collection has no choice), its document as a tree with Add, Declare and
/// Remove, the editor of the embedding chosen in the tree, and the preview
/// of one document. A session kind without the page binds none of it.
class TEmbedUIPackage : public TPartUIPackage {
public:
    void Bind(TFormControls& form) override {
        SetForm(form);
        Tree = form.Optional<TTreeControl>("trvDocument");
        if (Tree == nullptr) return;
        Collection = form.Optional<TComboControl>("cbbEmbedCollection");
        CollectionCaption = form.Optional<TLabelControl>("lblEmbedCollection");
        Add = &form.Required<TButtonControl>("btnAddEmbed");
        Declare = &form.Required<TButtonControl>("btnDeclareEmbed");
        Remove = &form.Required<TButtonControl>("btnRemoveEmbed");
        Editor = &form.Required<TControl>("grpEmbedding");
        Field = &form.Required<TTextControl>("edtEmbedField");
        Kind = &form.Required<TComboControl>("cbbEmbedKind");
        Join = &form.Required<TLabelControl>("lblEmbedJoin");
        OrderBy = &form.Required<TTextControl>("edtEmbedOrderBy");
        Limit = &form.Required<TSpinControl>("edtEmbedLimit");
        KeepJoinColumns = &form.Required<TCheckControl>("chkKeepJoinColumns");
        Columns = &form.Required<TGridControl>("grdEmbedColumns");
        Preview.Bind(form);
    }

    TTreeControl* Tree = nullptr;
    TComboControl* Collection = nullptr;
    TLabelControl* CollectionCaption = nullptr;
    TButtonControl* Add = nullptr;
    TButtonControl* Declare = nullptr;
    TButtonControl* Remove = nullptr;
    /// The group around the editor's controls, enabled while an embedding is chosen.
    TControl* Editor = nullptr;
    TTextControl* Field = nullptr;
    /// Array, Document, Merged, ManyToMany, in that order.
    TComboControl* Kind = nullptr;
    TLabelControl* Join = nullptr;
    TTextControl* OrderBy = nullptr;
    TSpinControl* Limit = nullptr;
    TCheckControl* KeepJoinColumns = nullptr;
    /// Include, column, field.
    TGridControl* Columns = nullptr;
    /// The page's own preview controls, named as the summary page's.
    TDocumentPreviewUIPackage Preview;
};

}  // namespace stilbrook
