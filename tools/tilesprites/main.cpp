// Writes the tile game's pictures and highlight shapes into a resource tree, each drawn from
// simple rules so nothing is copied from anywhere:
//   plr.png               16 x 16  the player: a hooded figure on a clear background
//   tile_select.png       480 x 16 the target mark: 30 frames of 16 x 16, corner brackets that
//                                  breathe in and out over the cycle
//   tile_highlight.png    32 x 16  the hover mark: 2 frames, a full outline and an inset one
//   tile_select_fade.png  16 x 16  the target column: white, opaque at the bottom, clear at the top
//   ui/pause/bg.png       480 x 270 the pause picture (16:9): a dim field with two pause bars
//   tileHighlight.fbx     M3R (as packing stores an FBX): mesh 0 the fade column, 1 the floor
//                         mark, 2 the wall mark. The game places marks half a unit below the floor
//                         and wall tops, so the shapes stand half a unit up.
//
// Usage: tilesprites <resource tree folder>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ios>
#include <vector>

#include "core/StreamWriter.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/image/Png.h"
#include "core/image/RawImage.h"
#include "render/Vertex.h"
#include "resources/M3r.h"
#include "resources/ModelData.h"

namespace {

namespace fs = std::filesystem;
using Pixel = orv::RawImage::Pixel;

constexpr int kFrame = 16;
constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kWhite{255, 255, 255, 255};

using Image = std::unique_ptr<orv::RawImage>;

bool Write(const Image& image, const fs::path& path) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (orv::Png::WriteFile(*image, path, true)) return true;
    std::fprintf(stderr, "tilesprites: could not write %s\n", path.string().c_str());
    return false;
}

Image Blank(int width, int height) {
    auto image = std::make_unique<orv::RawImage>(width, height, true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image->SetPixel(x, y, kClear);
    return image;
}

// A hooded figure: a round hood over a trapezoid cloak, a dark face slit (y counts down from
// the top row).
Image Player() {
    Image image = Blank(kFrame, kFrame);
    const Pixel cloak{70, 110, 190, 255}, hood{90, 140, 220, 255}, face{30, 30, 50, 255};
    for (int y = 0; y < 10; ++y) {
        const int half = 3 + (9 - y) / 3;
        for (int x = 8 - half; x < 8 + half; ++x) image->SetPixel(x, y, cloak);
    }
    for (int y = 9; y < 15; ++y)
        for (int x = 4; x < 12; ++x) {
            const float dx = float(x) + 0.5f - 8.0f, dy = float(y) + 0.5f - 11.5f;
            if (dx * dx + dy * dy <= 12.5f) image->SetPixel(x, y, hood);
        }
    for (int x = 6; x < 10; ++x) image->SetPixel(x, 11, face);
    return image;
}

// Corner brackets of arm length `arm` around a 16 x 16 frame starting at column `left`.
void Brackets(orv::RawImage& image, int left, int arm, int inset) {
    const int lo = inset, hi = kFrame - 1 - inset;
    for (int i = 0; i < arm; ++i)
        for (const auto& [x, y] : {std::pair{lo + i, lo}, {lo, lo + i}, {hi - i, lo}, {hi, lo + i}, {lo + i, hi},
                                   {lo, hi - i}, {hi - i, hi}, {hi, hi - i}})
            image.SetPixel(left + x, y, kWhite);
}

Image TargetStrip() {
    constexpr int kFrames = 30;
    Image image = Blank(kFrame * kFrames, kFrame);
    for (int f = 0; f < kFrames; ++f) {
        // One breath per cycle: the arms grow from 3 to 6 pixels and back.
        const float phase = 0.5f - 0.5f * std::cos(6.2831853f * float(f) / kFrames);
        Brackets(*image, f * kFrame, 3 + int(std::lround(3.0f * phase)), 1);
    }
    return image;
}

Image HoverStrip() {
    Image image = Blank(2 * kFrame, kFrame);
    Brackets(*image, 0, kFrame - 2, 1);
    Brackets(*image, kFrame, kFrame - 6, 3);
    return image;
}

Image FadeColumn() {
    Image image = Blank(kFrame, kFrame);
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x) image->SetPixel(x, y, {255, 255, 255, uint8_t(255 - y * 17)});
    return image;
}

Image PausePicture() {
    constexpr int kWidth = 480, kHeight = 270;
    auto image = std::make_unique<orv::RawImage>(kWidth, kHeight, true);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool bar = y >= 105 && y < 165 && ((x >= 214 && x < 232) || (x >= 248 && x < 266));
            image->SetPixel(x, y, bar ? Pixel{240, 235, 250, 230} : Pixel{10, 8, 20, 90});
        }
    return image;
}

// ---- shapes ------------------------------------------------------------------------------------

struct Shape {
    std::vector<orv::Vertex> vertices;
    std::vector<uint32_t> indices;

    // A quad from four corners (counter-clockwise seen from the front) with uvs (0,0)..(1,1);
    // `bothSides` adds the reversed triangles so culling never hides it.
    void Quad(const orv::Vector3 (&c)[4], const orv::Vector3& normal, bool bothSides) {
        const auto base = uint32_t(vertices.size());
        const orv::Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) vertices.emplace_back(c[i], uv[i], normal);
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
        if (bothSides)
            for (uint32_t i : {0u, 2u, 1u, 0u, 3u, 2u}) indices.push_back(base + i);
    }
};

// A flat 1 x 1 mark `lift` above the placement point (half a unit, plus a hair against
// z-fighting with the top it lies on).
Shape Mark(float lift) {
    Shape shape;
    shape.Quad({{-0.5f, lift, 0.5f}, {0.5f, lift, 0.5f}, {0.5f, lift, -0.5f}, {-0.5f, lift, -0.5f}}, {0, 1, 0}, true);
    return shape;
}

// Four walls of a unit column from half a unit below the placement point to half above.
Shape Column() {
    Shape shape;
    const float lo = -0.5f, hi = 0.5f, e = 0.5f;
    shape.Quad({{-e, lo, e}, {e, lo, e}, {e, hi, e}, {-e, hi, e}}, {0, 0, 1}, false);
    shape.Quad({{e, lo, -e}, {-e, lo, -e}, {-e, hi, -e}, {e, hi, -e}}, {0, 0, -1}, false);
    shape.Quad({{e, lo, e}, {e, lo, -e}, {e, hi, -e}, {e, hi, e}}, {1, 0, 0}, false);
    shape.Quad({{-e, lo, -e}, {-e, lo, e}, {-e, hi, e}, {-e, hi, -e}}, {-1, 0, 0}, false);
    return shape;
}

void Fill(orv::MeshData& mesh, const Shape& shape) {
    mesh.vertexCount = uint32_t(shape.vertices.size());
    mesh.indexCount = uint32_t(shape.indices.size());
    mesh.vertices.reset(new uint8_t[mesh.vertexCount * orv::MeshData::kVertexSize]);
    std::memcpy(mesh.vertices.get(), shape.vertices.data(), mesh.vertexCount * orv::MeshData::kVertexSize);
    mesh.indices.reset(new uint32_t[mesh.indexCount]);
    std::memcpy(mesh.indices.get(), shape.indices.data(), mesh.indexCount * sizeof(uint32_t));
}

bool WriteShapes(const fs::path& path) {
    static_assert(sizeof(orv::Vertex) == orv::MeshData::kVertexSize);
    orv::ModelData model(3);
    Fill(model.meshes[0], Column());
    Fill(model.meshes[1], Mark(0.51f));
    Fill(model.meshes[2], Mark(0.51f));
    {
        orv::StreamWriter writer(path, std::ios::binary | std::ios::trunc);
        orv::EncodeM3rToDisk(writer, model, -1);
    }
    return fs::exists(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tilesprites <resource tree folder>\n");
        return 2;
    }
    const fs::path tree = argv[1];
    bool ok = Write(Player(), tree / "plr.png");
    ok = Write(TargetStrip(), tree / "tile_select.png") && ok;
    ok = Write(HoverStrip(), tree / "tile_highlight.png") && ok;
    ok = Write(FadeColumn(), tree / "tile_select_fade.png") && ok;
    ok = Write(PausePicture(), tree / "ui" / "pause" / "bg.png") && ok;
    ok = WriteShapes(tree / "tileHighlight.fbx") && ok;
    return ok ? 0 : 1;
}
