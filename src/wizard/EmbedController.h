#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/EmbedOptions.h"
#include "wizard/DataConvertController.h"
#include "wizard/EmbedTarget.h"

namespace stilbrook {

class TConvertSession;
class TDocumentPreviewController;
class TEmbedCatalogue;
class TEmbedTree;
class TEmbedUIPackage;
struct TEmbedding;

/// The embedded tables page (`TEmbedOptions`): one collection's document
/// as a tree, the embeddings added from the catalogue's relationships or
/// declared by hand, removed with all that hangs from them, and edited one
/// at a time; beside it one real document of the collection, as the run
/// would store it. The page edits a copy of the session's embeddings, loaded
/// when it is shown and saved into the session whenever the pages are; a
/// session kind without the page leaves the session's as it found them.
class TEmbedController : public TDataConvertController {
public:
    TEmbedController();
    ~TEmbedController() override;

    void CreateView() override;
    void SaveOptions() override;
    void LoadOptions() override;
    /// Every embedding must be one the session file can hold.
    bool Validate() override;

    void SetSession(TConvertSession* session) { session_ = session; }
    /// The page is shown: its collections and the session's embeddings
    /// read anew, and a document previewed.
    void Enter();
    /// The page's preview, one document of the collection shown.
    TDocumentPreviewController& Preview() const { return *preview_; }
    /// What the page shows now.
    const std::vector<TEmbedding>& Embeddings() const { return working_.Embeddings; }

private:
    TEmbedUIPackage& Page() const;
    bool HasPage() const;
    void HookControls();
    void HookEditor();
    void ReadTargets();
    void FillCollections();
    const TEmbedTarget* Target() const;
    TEmbedCatalogue& Catalogue();
    TEmbedTree Tree();

    void ShowTree();
    void NodeChosen();
    void ShowEditor();
    void ShowColumns(const TEmbedding& embedding);
    TEmbedding* Current();
    /// The schema and table of the chosen node (the root's when none is).
    std::pair<std::string, std::string> NodeTable();

    void AddOffered();
    void Declare();
    void RemoveCurrent();
    /// Hangs `embedding` from the chosen node under a field no other takes.
    void Take(TEmbedding embedding);
    void FieldEdited();
    void KindChosen();
    void EditorEdited();
    void ColumnsEdited();
    /// The edit is the page's: the tree shows it, the preview is stale.
    void Changed();

    TConvertSession* session_ = nullptr;
    TEmbedOptions working_;
    std::vector<TEmbedTarget> targets_;
    int targetIndex_ = 0;
    std::unique_ptr<TEmbedCatalogue> catalogue_;
    std::unique_ptr<TDocumentPreviewController> preview_;
    /// The chosen embedding's path; empty for the root.
    std::string currentPath_;
    bool loaded_ = false;
};

}  // namespace stilbrook
