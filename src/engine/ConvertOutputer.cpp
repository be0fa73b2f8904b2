/*
 * Routes the status's five events to this outputer's handlers. SetStatus must come before Bind,
 * which throws without a status, and the lambdas hold this outputer's address, so it must outlive
 * them.
 */
#include "engine/ConvertOutputer.h"

#include "engine/ConvertStatus.h"
#include "platform/Exceptions.h"

namespace stilbrook {

void TConvertOutputer::Bind() {
    TConvertStatus& status = Status();
    status.OnError = [this] { StatusError(); };
    status.OnLimit = [this] { StatusLimit(); };
    status.OnStart = [this] { StatusStart(); };
    status.OnEnd = [this] { StatusEnd(); };
    status.OnProgress = [this] { StatusProgress(); };
}

TConvertStatus& TConvertOutputer::Status() const {
    if (status_ == nullptr) throw EStilbrook("The outputer has no status to report.");
    return *status_;
}

}  // namespace stilbrook
