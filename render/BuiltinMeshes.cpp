// The built-in unit quad and unit cube, shared or copied by sprites, UI panels, blit targets
// and the applications.
#include <cstring>
#include <iterator>

#include "render/Mesh.h"

namespace orv {

namespace {

sptr<Mesh*> quad;
sptr<Mesh*> cube;

// Facing +z; v grows upward (v = 1 on the edge at y = +0.5).
const Vertex kQuadVertices[] = {
    {{-0.5f, 0.5f, 0}, {0, 1}, {0, 0, 1}},
    {{0.5f, 0.5f, 0}, {1, 1}, {0, 0, 1}},
    {{0.5f, -0.5f, 0}, {1, 0}, {0, 0, 1}},
    {{-0.5f, -0.5f, 0}, {0, 0}, {0, 0, 1}},
};
const uint32_t kQuadIndices[] = {3, 1, 0, 2, 1, 3};

// Every normal is (0, 0, 1): the cube carries no per-face normals. Vertices 8-11 repeat 4-7
// with the texture coordinates of the top and bottom faces.
const Vertex kCubeVertices[] = {
    {{-0.5f, 0.5f, -0.5f}, {1, 1}, {0, 0, 1}},  {{0.5f, 0.5f, -0.5f}, {0, 1}, {0, 0, 1}},
    {{-0.5f, -0.5f, -0.5f}, {1, 0}, {0, 0, 1}}, {{0.5f, -0.5f, -0.5f}, {0, 0}, {0, 0, 1}},
    {{-0.5f, 0.5f, 0.5f}, {0, 1}, {0, 0, 1}},   {{0.5f, 0.5f, 0.5f}, {1, 1}, {0, 0, 1}},
    {{-0.5f, -0.5f, 0.5f}, {0, 0}, {0, 0, 1}},  {{0.5f, -0.5f, 0.5f}, {1, 0}, {0, 0, 1}},
    {{-0.5f, 0.5f, 0.5f}, {1, 0}, {0, 0, 1}},   {{0.5f, 0.5f, 0.5f}, {0, 0}, {0, 0, 1}},
    {{-0.5f, -0.5f, 0.5f}, {1, 1}, {0, 0, 1}},  {{0.5f, -0.5f, 0.5f}, {0, 1}, {0, 0, 1}},
};
const uint32_t kCubeIndices[] = {
    3, 0, 1, 3,  2, 0,  // z = -0.5
    2, 6, 0, 6,  4, 0,  // x = -0.5
    3, 1, 5, 7,  3, 5,  // x = +0.5
    8, 1, 0, 8,  9, 1,  // y = +0.5
    2, 3, 10, 10, 3, 11,  // y = -0.5
    6, 5, 4, 7,  5, 6,  // z = +0.5
};

// The unit cube's corners (bottom face, then top face, each counter-clockwise) and its 12 edges.
const float kWireCubeCorners[8][3] = {
    {-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
    {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f},
};
const uint32_t kWireCubeEdges[] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 3, 7, 1, 5, 2, 6};

// A new applied mesh of the default layout holding copies of the tables.
template <size_t V, size_t I>
sptr<Mesh*> Build(const Vertex (&vertexTable)[V], const uint32_t (&indexTable)[I]) {
    auto* vertexBytes = new uint8_t[sizeof vertexTable];
    std::memcpy(vertexBytes, vertexTable, sizeof vertexTable);
    auto* indexArray = new uint32_t[I];
    std::memcpy(indexArray, indexTable, sizeof indexTable);
    sptr<Mesh*> mesh(new Mesh());
    mesh->SetData(vertexBytes, V, sizeof(Vertex), indexArray, I, defaultVertexStructure);
    return mesh;
}

}  // namespace

void Mesh::Init() {
    quad = Build(kQuadVertices, kQuadIndices);
    cube = Build(kCubeVertices, kCubeIndices);
}

void Mesh::Shutdown() {
    quad.Destroy();
    cube.Destroy();
}

sptr<Mesh*> Mesh::CreateQuad(bool apply) { return sptr<Mesh*>(new Mesh(*quad, apply)); }

sptr<Mesh*> Mesh::GetQuad() { return quad; }

sptr<Mesh*> Mesh::GetCube() { return cube; }

sptr<Mesh*> Mesh::CreateWireCube() {
    static const VertexStructure positions(12, {POSITION_0});
    sptr<Mesh*> mesh(new Mesh());
    mesh->CopyCustomVertices(reinterpret_cast<const uint8_t*>(kWireCubeCorners), 8, &positions);
    mesh->CopyIndices(kWireCubeEdges, uint32_t(std::size(kWireCubeEdges)));
    mesh->Apply(true);
    return mesh;
}

}  // namespace orv
