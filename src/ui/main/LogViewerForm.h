#pragma once

#include <string>

#include "ui/query/TextViewerForm.h"

namespace stilbrook {

/// "Log": the log lines kept in memory, newest at the end.
class TLogViewerForm : public TTextViewerForm {
public:
    explicit TLogViewerForm(QWidget* owner);

    /// Shows `text` (lines ended by CR LF) modally, scrolled to its end.
    void Execute(const std::string& text);
};

}  // namespace stilbrook
