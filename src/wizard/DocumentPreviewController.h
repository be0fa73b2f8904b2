#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wizard/DataConvertController.h"
#include "wizard/DocumentPreview.h"

namespace stilbrook {

class TConvertSession;
class TDocumentPreviewUIPackage;

/// The summary page's preview of the first item's first documents, as the
/// run would store them (TDocumentPreview), made when the page is shown
/// and on Refresh. Back, Next and Refresh wait while it reads, so nothing
/// the page does runs inside it; a failure is shown where the documents
/// would be. It edits no option model: the session is not changed by it.
class TDocumentPreviewController : public TDataConvertController {
public:
    static constexpr std::int64_t kRows = 3;

    void CreateView() override;
    void SetSession(TConvertSession* session) { session_ = session; }
    /// Lets window events through while rows are read.
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    /// How many documents it shows (kRows unless told).
    void SetRows(std::int64_t rows) { rows_ = rows; }
    /// Each document laid out over lines, nested parts indented.
    void SetIndented(bool indented) { indented_ = indented; }
    /// Which item it previews; the first when unset.
    std::function<int()> ItemToPreview;
    /// Brings the session up to what the pages show before each preview
    /// (the wizard saves them, as its Next does before a run).
    std::function<void()> OnPrepare;

    /// Reads the preview anew and shows it; nothing on a page without one.
    void Show();
    /// Documents of another source or map are not shown.
    void SourceChanged() { Clear(); }
    void FieldMapChanged() { Clear(); }

    /// The caption and the text of a preview, as the page shows them; a
    /// chosen item is not told as the first of many.
    static std::string CaptionOf(const TDocumentPreview::TResult& result, bool chosen = false);
    static std::string TextOf(const TDocumentPreview::TResult& result);

private:
    TDocumentPreviewUIPackage& PreviewPackage() const;
    bool HasPreview() const;
    void Clear();
    /// Back, Next and Refresh are usable again (or not yet).
    void EnableActions(bool enabled);

    TConvertSession* session_ = nullptr;
    std::function<void()> pump_;
    std::int64_t rows_ = kRows;
    bool indented_ = false;
    bool reading_ = false;
};

}  // namespace stilbrook
