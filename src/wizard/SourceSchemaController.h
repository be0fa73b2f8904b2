#pragma once

#include "wizard/DataConvertController.h"

namespace stilbrook {

class TSourceSchemaView;

/// The schema and Show Views of a table source (`TSourceSchemaOptions`).
class TSourceSchemaController : public TDataConvertController {
public:
    void CreateView() override;
    /// Stores the schema and flag, and lists the schema's tables again when they changed.
    void SaveOptions() override;
    void LoadOptions() override;

    TSourceSchemaView& SchemaView() const;
};

}  // namespace stilbrook
