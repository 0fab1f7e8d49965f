/*
 * Keeps a light's scene bookkeeping in step with its state: the constructor enters the active
 * scene's light index and largest light range, Create adds the entry in the light list, and the
 * destructor undoes all three. Setters store a value and set `dirty`, which UpdateBuffer clears
 * before calling the renderer's `fillUniform` hook.
 */
#include "scene/Light.h"

#include "scene/Scene.h"

namespace orv {

Light::Light(uint8_t lightType, float lightRange, float lightIntensity)
    : scene(Orv::GetActiveScene()), intensity(lightIntensity), range(lightRange), type(lightType) {
    // Placed while still at the origin, so the index entry exists before any SetPosition moves it.
    MoveInOctree(Vector3(0, 0, 0));
    dirty = 1;
    // With an old range of 0 the largest range only grows here: a range of 5 against a largest of
    // 3 makes it 5.
    UpdateSceneMaxRange(*this, range, 0.0f);
}

Light::~Light() {
    if (!buffer.IsNull()) Graphics::FreeBuffer(&buffer);
    if (scene == nullptr) return;
    // Leaves the list first so that the recomputation below no longer counts this light.
    scene->RemoveTracked(scene->lights, this, &Light::sceneIndex);
    UpdateSceneMaxRange(*this, 0.0f, range);
    // Left even while the index is switched off, so no pointer to a dead light stays behind;
    // a scene being destroyed drops its whole index anyway.
    if (scene->IsDestroyed()) {
        indexEntry.Forget();
    } else {
        indexEntry.Leave(this);
    }
}

sptr<Light*> Light::Create(uint8_t lightType, float lightRange, float lightIntensity) {
    sptr<Light*> handle(new Light(lightType, lightRange, lightIntensity));
    if (Scene* home = handle->scene) Scene::AddTracked(home->lights, handle, handle->sceneIndex);
    return handle;
}

void Light::SetRange(float newRange) {
    const float oldRange = range;
    range = newRange;
    // Runs after `range` is stored because a recomputation reads every listed light's range, this
    // one included: with a largest of 10 held by this light, SetRange(4) recomputes and finds 4 or
    // another light's larger range.
    UpdateSceneMaxRange(*this, newRange, oldRange);
    dirty = 1;
}

void Light::SetEnabled(uint8_t on) {
    enabled = on;
    dirty = 1;
}

void Light::SetIntensity(float newIntensity) {
    intensity = newIntensity;
    dirty = 1;
}

void Light::SetColor(float r, float g, float b, float a) {
    color = Color(r, g, b, a);
    dirty = 1;
}

void Light::MarkMovedFrom(const Vector3& previousPosition) {
    dirty = 1;
    MoveInOctree(previousPosition);
}

void Light::SetPosition(const Vector3& newPosition) {
    const Vector3 previous = transform.GetPosition();
    transform.SetPosition(newPosition);
    MarkMovedFrom(previous);
}

void Light::SetRotation(float x, float y, float z) {
    const Vector3 previous = transform.GetPosition();
    transform.SetRotation(x, y, z);
    MarkMovedFrom(previous);
}

void Light::SetRotation(const Quaternion& newRotation) {
    const Vector3 previous = transform.GetPosition();
    transform.SetRotation(newRotation);
    MarkMovedFrom(previous);
}

void Light::UpdateBuffer() {
    if (!dirty) return;
    dirty = 0;
    if (fillUniform != nullptr) fillUniform(*this);
}

void Light::MoveInOctree(const Vector3&) {
    // The argument is not read: the entry always goes to the transform's current position.
    if (scene == nullptr || !scene->IsLightIndexEnabled() || type == kDirectional) return;
    indexEntry.Place(scene->lightIndex, this, transform.GetPosition());
}

void Light::UpdateSceneMaxRange(Light& light, float newRange, float oldRange) {
    Scene* home = light.scene;
    if (home == nullptr || home->IsDestroyed()) return;
    float& largest = home->largestLightRange;
    // A directional light counts as 0, so it never raises the largest range.
    const float value = light.type == kDirectional ? 0.0f : newRange;
    if (value > largest) {
        largest = value;
    } else if (oldRange == largest) {
        largest = 0.0f;
        for (const sptr<Light*>& other : home->lights)
            if (other && other->range > largest) largest = other->range;
    }
}

}  // namespace orv
