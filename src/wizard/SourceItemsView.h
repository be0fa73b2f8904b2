#pragma once

#include <string>
#include <vector>

#include "wizard/DataConvertView.h"

namespace stilbrook {

class TSourceItemsUIPackage;

/// The items of a many-item source, each with its Include check box.
class TSourceItemsView : public TDataConvertView {
public:
    explicit TSourceItemsView(TSourceItemsUIPackage& package);

    /// "Please select items." when no item is included.
    bool Validate() override;

    /// One row per name, every one included.
    void FillItems(const std::vector<std::string>& names);
    /// Includes exactly the rows whose name is listed.
    void MarkSelected(const std::vector<std::string>& names);
    /// The included names, in grid order.
    std::vector<std::string> SelectedItems() const;

private:
    void TickAll(bool ticked);

    TSourceItemsUIPackage& package_;
};

}  // namespace stilbrook
