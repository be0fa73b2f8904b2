#include "wizard/DocumentPreviewController.h"

#include "wizard/DocumentPreviewUIPackage.h"
#include "wizard/ShellJsonIndent.h"

namespace stilbrook {

void TDocumentPreviewController::CreateView() {
    if (!HasPreview()) return;
    PreviewPackage().Documents->SetReadOnly(true);
    PreviewPackage().Refresh->OnChange = [this] { Show(); };
}

TDocumentPreviewUIPackage& TDocumentPreviewController::PreviewPackage() const {
    return PackageAs<TDocumentPreviewUIPackage>("TDocumentPreviewUIPackage");
}

bool TDocumentPreviewController::HasPreview() const {
    const auto* package = dynamic_cast<const TDocumentPreviewUIPackage*>(Package());
    return package != nullptr && package->Documents != nullptr;
}

void TDocumentPreviewController::Show() {
    if (!HasPreview() || session_ == nullptr || reading_) return;
    TDocumentPreviewUIPackage& package = PreviewPackage();
    reading_ = true;
    EnableActions(false);
    package.Caption->SetText(rows_ == 1 ? std::string("Reading the first row...")
                                         : "Reading the first " + std::to_string(rows_) + " rows...");
    package.Documents->SetText("");
    package.Form()->SetBusy(true);
    TDocumentPreview::TResult result;
    try {
        if (OnPrepare) OnPrepare();
        TDocumentPreview preview(*session_);
        preview.SetPump(pump_);
        result = preview.Run(rows_, ItemToPreview ? ItemToPreview() : 0);
        if (indented_) {
            for (std::string& document : result.Documents) document = TShellJsonIndent::Indent(document);
        }
    } catch (const std::exception& error) {
        result.Failure = error.what();
    }
    package.Form()->SetBusy(false);
    const std::string caption = CaptionOf(result, static_cast<bool>(ItemToPreview));
    package.Caption->SetText(caption);
    package.Caption->SetHint(caption);
    package.Documents->SetText(TextOf(result));
    EnableActions(true);
    reading_ = false;
}

std::string TDocumentPreviewController::CaptionOf(const TDocumentPreview::TResult& result, bool chosen) {
    if (!result.Failure.empty()) return "No preview of the documents";
    std::string caption = result.Item + ". " + result.Fate;
    if (result.ItemCount > 1 && !chosen) caption = "First of " + std::to_string(result.ItemCount) + " items: " + caption;
    return caption;
}

std::string TDocumentPreviewController::TextOf(const TDocumentPreview::TResult& result) {
    if (!result.Failure.empty()) return result.Failure;
    std::string text;
    for (const std::string& document : result.Documents) text += document + "\n\n";
    if (result.Documents.empty()) text = "The source gave no row.\n\n";
    return result.Check.empty() ? text : text + result.Check + ".";
}

void TDocumentPreviewController::Clear() {
    if (!HasPreview() || reading_) return;
    PreviewPackage().Caption->SetText("");
    PreviewPackage().Documents->SetText("");
}

void TDocumentPreviewController::EnableActions(bool enabled) {
    TDocumentPreviewUIPackage& package = PreviewPackage();
    for (TButtonControl* button : {package.Refresh, package.Back, package.Next}) {
        if (button != nullptr) button->SetEnabled(enabled);
    }
}

}  // namespace stilbrook
