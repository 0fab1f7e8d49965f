#include "core/BaseObject.h"

#include <algorithm>
#include <cstring>

namespace orv {

BaseObject::BaseObject() {
    scene = activeSceneSource != nullptr ? activeSceneSource() : nullptr;
    SetName("unnamed object");
}

BaseObject::~BaseObject() = default;

bool BaseObject::Is3D() const { return false; }

void BaseObject::OnTransformChanged() {}

std::string BaseObject::GetName() const { return std::string(name); }

void BaseObject::SetName(const std::string& newName) {
    const size_t length = std::min(newName.size(), kMaxNameLength);
    std::memcpy(name, newName.data(), length);
    std::memset(name + length, 0, sizeof(name) - length);
}

}  // namespace orv
