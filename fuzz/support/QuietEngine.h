#pragma once
// For fuzz targets whose readers log: registers the main thread, so lines print at once
// instead of piling up in the print queue, and silences errors, which every broken input logs.
#include "core/EngineState.h"
#include "core/Log.h"

namespace orv::fuzz {

/// Call at the top of LLVMFuzzerTestOneInput; does its work on the first call only.
inline void QuietEngineOnce() {
    static const bool ready = [] {
        Orv::RegisterMainThread();
        orv::SetErrorsEnabled(false);
        return true;
    }();
    (void)ready;
}

}  // namespace orv::fuzz
