#pragma once

#include <cstdint>
#include <string>

namespace stilbrook {

/// The controls a progress monitor drives: a bar and three labels. The
/// graphical run implements them over its widgets and repaints at once; the
/// monitor's rules stay free of the widget toolkit.
class TProgressControls {
public:
    virtual ~TProgressControls() = default;

    virtual std::int64_t BarMaximum() const = 0;
    virtual void SetBarMaximum(std::int64_t maximum) = 0;
    virtual void SetBarPosition(std::int64_t position) = 0;
    /// The status label; its hint shows the same text.
    virtual std::string StatusText() const = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    /// The message label (blue); its hint shows the same text.
    virtual void SetMessageText(const std::string& text) = 0;
    virtual void SetPercentText(const std::string& text) = 0;
};

}  // namespace stilbrook
