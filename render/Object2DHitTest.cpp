// Object2D::IsMouseOverOpaque lives with the renderers: the scene layer below has no materials,
// textures or 2D renderers.
#include "gpu/InputState.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"
#include "render/Material.h"
#include "render/Renderer2D.h"
#include "render/Texture.h"
#include "scene/Object2D.h"

namespace orv {

namespace {

/// The main window's cursor in normalised device coordinates; the centre without a window.
Vector2 MainCursorNdc() {
    const Window* window = Orv::FindWindow(0);
    return window != nullptr ? CursorNdcOf(window->input) : Vector2{};
}

}  // namespace

bool Object2D::IsMouseOverOpaque(bool /*unused*/, float alphaThreshold, sptr<Texture*> texture,
                                 const std::string& samplerName) {
    if (renderers2D.empty()) return false;
    const Vector2 cursor = MainCursorNdc();
    for (Renderer2D* renderer : renderers2D) {
        sptr<Texture*> sampled = texture;
        if (!sampled) {
            const sptr<Material*> material = renderer->GetMaterial();
            if (material) sampled = material->GetTexture(samplerName);
        }
        if (!sampled) continue;  // nothing to read opacity from
        if (sampled->Sample(renderer->GetUVCoordOfScreenPoint(cursor)).a >= alphaThreshold) return true;
    }
    return false;
}

}  // namespace orv
