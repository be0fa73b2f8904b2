#include "wizard/DataConvertView.h"

namespace stilbrook {

void TDataConvertView::DoChange(const void* sender) {
    if (!suspended_ && OnChange) OnChange(sender);
}

}  // namespace stilbrook
