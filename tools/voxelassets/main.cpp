// Writes the voxel game's resources, each made from a rule so none is drawn by hand:
//   blocks.png        16 x 16 stone: a mid grey broken up by a hashed speckle and darker seams
//                     on the block's edge rows, so faces read apart in a lit picture
//   roughnessMap.png  16 x 16 grey ramp (rougher towards the seams), read by the "blocks" shader
//   blep.png          32 x 32 two-tone checker with a soft pink tint, the demo objects' texture
//   blep.fbx          a small round "blep": a UV sphere of radius 0.5 (16 segments, 10 rings),
//                     one mesh, stored as M3R (the engine's model loader reads it by its magic)
//
// Usage: voxelassets <output folder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <vector>

#include "core/StreamWriter.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "resources/M3r.h"
#include "resources/ModelData.h"

namespace {

namespace fs = std::filesystem;
using Pixel = orv::RawImage::Pixel;

// A small integer hash: the same speckle on every build.
uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

template <class Rule>
bool WriteImage(const fs::path& path, int size, Rule rule) {
    orv::RawImage image(size, size, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) image.SetPixel(x, y, rule(x, y));
    return orv::Png::WriteFile(image, path, true);
}

bool IsSeam(int x, int y, int size) { return x == 0 || y == 0 || x == size - 1 || y == size - 1; }

Pixel Stone(int x, int y) {
    const int speckle = int(Hash(uint32_t(x), uint32_t(y)) % 32) - 16;
    const int base = IsSeam(x, y, 16) ? 92 : 140;
    const auto grey = uint8_t(base + speckle);
    return {grey, grey, uint8_t(grey + 6), 255};
}

Pixel Roughness(int x, int y) {
    const int edge = std::min(std::min(x, 15 - x), std::min(y, 15 - y));  // 0 at the seam, 7 inside
    const auto value = uint8_t(230 - edge * 20);
    return {value, value, value, 255};
}

Pixel Checker(int x, int y) {
    const bool light = ((x / 8) + (y / 8)) % 2 == 0;
    return light ? Pixel(250, 214, 226, 255) : Pixel(196, 120, 160, 255);
}

// Position, normal, uv per vertex (the loader's 32-byte layout); indices three per triangle.
orv::ModelData Sphere(int segments, int rings, float radius) {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / float(rings);
        const float polar = v * std::numbers::pi_v<float>;
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / float(segments);
            const float azimuth = u * 2.0f * std::numbers::pi_v<float>;
            const float nx = std::sin(polar) * std::cos(azimuth), ny = std::cos(polar), nz = std::sin(polar) * std::sin(azimuth);
            vertices.insert(vertices.end(), {nx * radius, ny * radius, nz * radius, nx, ny, nz, u, 1.0f - v});
        }
    }
    const auto at = [&](int r, int s) { return uint32_t(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r, s + 1), at(r, s + 1), at(r + 1, s), at(r + 1, s + 1)});

    orv::ModelData model(1);
    orv::MeshData& mesh = model.meshes[0];
    mesh.vertexCount = uint32_t(vertices.size() / 8);
    mesh.indexCount = uint32_t(indices.size());
    mesh.vertices.reset(new uint8_t[vertices.size() * sizeof(float)]);
    std::memcpy(mesh.vertices.get(), vertices.data(), vertices.size() * sizeof(float));
    mesh.indices.reset(new uint32_t[indices.size()]);
    std::memcpy(mesh.indices.get(), indices.data(), indices.size() * sizeof(uint32_t));
    return model;
}

bool WriteModel(const fs::path& path) {
    {
        orv::StreamWriter writer(path, std::ios::binary | std::ios::out | std::ios::trunc);
        orv::EncodeM3rToDisk(writer, Sphere(16, 10, 0.5f), -1);
    }  // closed here
    return fs::exists(path) && fs::file_size(path) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: voxelassets <output folder>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code error;
    fs::create_directories(folder, error);
    const bool ok = WriteImage(folder / "blocks.png", 16, Stone) && WriteImage(folder / "roughnessMap.png", 16, Roughness) &&
                    WriteImage(folder / "blep.png", 32, Checker) && WriteModel(folder / "blep.fbx");
    if (!ok) std::fprintf(stderr, "voxelassets: could not write the resources into %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}
