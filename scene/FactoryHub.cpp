#include "scene/FactoryHub.h"

#include <string>

#include "core/Log.h"
#include "scene/Object3D.h"

namespace orv {

void IFactoryObject::ReturnToPool() {
    if (poolIndex != -1) FactoryHub::releaseCallback(poolIndex);
    poolIndex = -1;
}

void FactoryHub::Init() {
    objectPool = new FactoryPool<Object3D>();
    releaseCallback = [](int32_t slot) {
        // An object outliving the pool has nowhere to return its slot to.
        if (objectPool == nullptr) {
            LogError("FactoryHub: slot " + std::to_string(slot) + " returned after the object pool was destroyed.");
            return;
        }
        objectPool->ReleaseSlot(slot);
    };
}

void FactoryHub::Shutdown() {
    delete objectPool;
    objectPool = nullptr;
}

}  // namespace orv
