/*
 * Builds a quad object that shows one atlas cell, and wraps it as an icon that owns that object
 * and carries the viewer's marker flags.
 */
#include "apps/roomviewer/Sprite.h"

#include <vector>

#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Renderer3D.h"
#include "scene/Object3D.h"

namespace rain {

orv::sptr<orv::Object3D*> CreateCellQuad(float x, float y, const orv::sptr<orv::Material*>& material, orv::UVQuad uvs) {
    orv::sptr<orv::Object3D*> object = orv::Object3D::Create("unnamed object");
    object->SetPosition(x, y, 1.0f);
    orv::sptr<orv::Renderer3D*> renderer = object->AddComponent<orv::Renderer3D>();
    // Each call gets its own quad mesh, so rewriting its UVs leaves other sprites alone.
    orv::sptr<orv::Mesh*> mesh = orv::Mesh::CreateQuad(true);
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    // The quad's own corner order is the UVQuad's: corner i goes to vertex i.
    std::vector<orv::Vertex> vertices = mesh->GetVertices();
    // Stops at four corners or at the vertex count, whichever comes first.
    for (int i = 0; i < 4 && i < int(vertices.size()); ++i) vertices[size_t(i)].uv = uvs[i];
    mesh->CopyVertices(vertices.data(), uint32_t(vertices.size()));
    // Writing the edited vertices back and applying them is what makes the new UVs reach the
    // renderer.
    mesh->Apply(true);
    return object;
}

Sprite::Sprite(int x, int y, const orv::sptr<orv::Material*>& material, orv::UVQuad uvs, bool ownLayer)
    : object(CreateCellQuad(float(x), float(y), material, uvs)) {
    if (ownLayer) object->layerMask = kOwnLayerMask;
}

Sprite::~Sprite() {
    // Only a handle that still holds an object is destroyed.
    if (object) object.Destroy();
    object = nullptr;
}

}  // namespace rain
