#include "core/Sptr.h"

#include "core/Fatal.h"
#include "core/Log.h"

namespace orv {

void SptrManager::Release() {
    --refCount;
    if (refCount != 0 || (flags & kFreeing) != 0) return;
    flags |= kFreeing;
    DestroyObject();
    delete this;
}

void SptrManager::DestroyObject() {
    if (object == nullptr) return;
    if ((flags & kDestroyAllowed) == 0) return;
    if ((flags & kDestroying) != 0) return;
    // Set before the destructor runs: a release or Destroy reaching this record from inside
    // the object's destructor must not destroy it a second time.
    flags |= kDestroying;
    if (destructor != nullptr) destructor(*this);
    destructor = nullptr;
    object = nullptr;
}

namespace detail {

void SptrFatal(const char* text) { FatalError(text); }

void SptrLockedError() { LogError("sptr locked.  cannot change management level."); }

}  // namespace detail
}  // namespace orv
