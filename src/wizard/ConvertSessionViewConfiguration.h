#pragma once

#include <functional>
#include <memory>
#include <string>

#include "wizard/ConvertSessionFormMapper.h"
#include "wizard/ConvertSessionSaveLoadAgent.h"

namespace stilbrook {

class TConvertSession;
class TConvertSessionExecuteController;
class TConvertUIPackage;
class TDataConvertController;
class TDestSetController;
class TFieldMapController;
class TIncrementalController;
class TItemMapController;
class TMergeController;
class TDocumentPreviewController;
class TEmbedController;
class TSessionManager;
class TVerifyController;
class TWorkersController;

/// The controllers of one session, bound to its option models and to the
/// areas of its UI package, and the relays between them: a new source
/// reaches the destination, item map, field map, preview, merge and
/// incremental read; a new destination reaches the item map and field map;
/// a new load type reaches the merge.
class TConvertSessionViewConfiguration {
public:
    /// Makes the thirteen controllers, lists them for the all-page operations,
    /// binds the option models, then inits each with its package area.
    TConvertSessionViewConfiguration(TConvertSession& session, TConvertUIPackage& package,
                                     TSessionManager& sessionManager);
    ~TConvertSessionViewConfiguration();

    void SourceChanged();
    void DestChanged();
    void FieldMapChanged();

    /// The session loads the file, then every page loads the session.
    void LoadFile(const std::string& fileName);
    void SaveAll() { mapper_.SaveAll(); }
    bool ValidateAll() { return mapper_.ValidateAll(); }
    bool Run();
    void Stop();
    bool SaveSession() { return agent_.SaveSession(); }
    bool QueryClose() { return agent_.QueryClose(); }
    /// Opens the query window on the destination; set by the desktop application.
    std::function<void(const std::string& query)> OnView;
    void View();
    /// Shows the rows of a source table; set by the desktop application.
    std::function<void(const std::string& schema, const std::string& table)> OnViewSourceData;

    TDataConvertController& Source() const { return *source_; }
    TDestSetController& Dest() const { return *dest_; }
    TItemMapController& ItemMap() const { return *itemMap_; }
    TFieldMapController& FieldMap() const { return *fieldMap_; }
    TConvertSessionExecuteController& Execute() const { return *execute_; }
    TDataConvertController& RowsSelect() const { return *rowsSelect_; }
    TDataConvertController& Misc() const { return *misc_; }
    TMergeController& Merge() const { return *merge_; }
    TIncrementalController& Incremental() const { return *incremental_; }
    TDocumentPreviewController& Preview() const { return *preview_; }
    TVerifyController& Verify() const { return *verify_; }
    TWorkersController& Workers() const { return *workers_; }
    TEmbedController& Embed() const { return *embed_; }

private:
    void CreateControllers();
    void BindOptions();
    void InitControllers();

    TConvertSession& session_;
    TConvertUIPackage& package_;
    std::unique_ptr<TDataConvertController> source_;
    std::unique_ptr<TDestSetController> dest_;
    std::unique_ptr<TItemMapController> itemMap_;
    std::unique_ptr<TFieldMapController> fieldMap_;
    std::unique_ptr<TDocumentPreviewController> preview_;
    std::unique_ptr<TDataConvertController> rowsSelect_;
    std::unique_ptr<TConvertSessionExecuteController> execute_;
    std::unique_ptr<TDataConvertController> misc_;
    std::unique_ptr<TMergeController> merge_;
    std::unique_ptr<TIncrementalController> incremental_;
    std::unique_ptr<TVerifyController> verify_;
    std::unique_ptr<TWorkersController> workers_;
    std::unique_ptr<TEmbedController> embed_;
    TConvertSessionFormMapper mapper_;
    TConvertSessionSaveLoadAgent agent_;
};

}  // namespace stilbrook
