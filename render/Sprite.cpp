// Object2D::CreateSprite lives with the renderers: the scene layer below cannot make materials,
// meshes or renderer components.
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer2D.h"
#include "scene/Object2D.h"

namespace orv {

sptr<Object2D*> Object2D::CreateSprite(sptr<Material*> material) {
    sptr<Object2D*> object = Create();
    object.Lock();
    sptr<Renderer2D*> renderer = object->AddComponent<Renderer2D>();
    if (material) {
        renderer->SetMaterial(material);
    } else {
        renderer->SetMaterial(Material::CreateDefault());
        renderer->GetMaterial()->SetPushConstantColor("color", Color(1, 1, 1, 1));
    }
    renderer->SetMesh(Mesh::CreateQuad(true));
    return object;
}

}  // namespace orv
