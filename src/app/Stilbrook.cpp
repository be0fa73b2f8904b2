/*
 * Returns the existing application object or builds and constructs a new one, turning construction
 * errors into a shown report and an EAbort.
 */
#include "app/Stilbrook.h"

#include <memory>

#include "base/ExceptionReport.h"
#include "platform/Exceptions.h"

namespace stilbrook {

TStilbrook& TStilbrook::Instance() {
    if (HasInstance()) {
        if (auto* existing = dynamic_cast<TStilbrook*>(&TApp::Instance())) return *existing;
        throw EAbort();
    }
    std::unique_ptr<TStilbrook> app(new TStilbrook());
    try {
        app->Construct();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& error) {
        // The half-built object is destroyed before the report is shown.
        app.reset();
        TExceptionReport::Show(error.what());
        throw EAbort();
    }
    return *app.release();
}

}  // namespace stilbrook
