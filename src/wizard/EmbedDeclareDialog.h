#pragma once

#include <optional>
#include <string>
#include <vector>

#include "embed/Embedding.h"

namespace stilbrook {

class TFormControls;

/// "Declare...": a relationship the catalogue does not know (a column
/// without a foreign key), named by hand in a dialog the desktop
/// application registers as "EmbedDeclareDlg": the table, the kind, the
/// field and the columns of the join, paired by position with the parent's.
/// What it answers follows no foreign key.
class TEmbedDeclareDialog {
public:
    /// `tables` are offered as "schema.table"; `parentTable` names the
    /// table the join's other columns belong to.
    static std::optional<TEmbedding> Declare(const std::vector<std::string>& tables, const std::string& parentTable);
    /// The embedding the dialog's values make, or why they make none.
    static std::optional<TEmbedding> Read(TFormControls& form, std::string& problem);
};

}  // namespace stilbrook
