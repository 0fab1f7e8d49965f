// The transform forwarders of BaseObject. They live with the transforms because the base
// object's own library sits below the scene layer and sees the transform only as a pointer.
#include "core/BaseObject.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "scene/Object2D.h"
#include "scene/Object3D.h"
#include "scene/Transform.h"

namespace orv {

void BaseObject::SetPosition(const Vector3& position) { transform->SetPosition(position); }
void BaseObject::SetPosition(float x, float y) { transform->SetPosition(x, y); }
void BaseObject::SetPosition(float x, float y, float z) { transform->SetPosition(x, y, z); }
void BaseObject::SetPositionZ(float z) { transform->SetPositionZ(z); }
Vector3 BaseObject::GetPosition() const { return transform->GetPosition(); }
void BaseObject::SetScale(float x, float y) { transform->SetScale(x, y); }
void BaseObject::SetScale(float x, float y, float z) { transform->SetScale(x, y, z); }
void BaseObject::SetScale(const Vector3& scale) { transform->SetScale(scale); }
Vector3 BaseObject::GetScale() const { return transform->GetScale(); }
void BaseObject::SetRotation(float x, float y, float z) { transform->SetRotation(x, y, z); }
void BaseObject::SetRotation(const Quaternion& rotation) { transform->SetRotation(rotation); }
void BaseObject::SetParent(sptr<Object2D*> parent) { transform->SetParent(std::move(parent)); }
void BaseObject::SetParent(sptr<Object3D*> parent) { transform->SetParent(std::move(parent)); }

}  // namespace orv
