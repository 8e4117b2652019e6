#include "mime/fault.h"

namespace wrenfold::mime {

bool TFaults::Report(TMimeFault fault) {
    if (Count_++ == 0) First_ = fault;
    if (fault.Outcome == TFaultOutcome::Stopped) Stopped_ = true;
    if (Handler_ && !Handler_(fault)) Stopped_ = true;
    return !Stopped_;
}

void TFaults::Clear() {
    First_ = {};
    Count_ = 0;
    Stopped_ = false;
    Ended_ = false;
}

}  // namespace wrenfold::mime
