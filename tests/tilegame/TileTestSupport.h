#pragma once
// The tile game without a device: the tile list and quad templates, chunk and render-slot GPU
// calls that do nothing, meshes whose buffer calls only log, and small map builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/ChunkMesher.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Tile.h"
#include "tests/render/MeshTestSupport.h"

namespace tq::test {

/// Tile ids of the game's list.
enum : uint16_t { kVoid = 0, kFloor = 1, kWall = 2, kSunken = 3, kSunkenB = 4 };

inline void NoChunkGpu(Chunk&) {}
inline void NoSlotGpu(Dimension::RenderSlot&) {}
inline void NoSlotPlace(Dimension::RenderSlot&, orv::Vector2Int) {}

/// Counts of the chunks whose meshes were handed to the GPU calls.
inline int appliedMeshes = 0;
inline void CountApply(Chunk&) { ++appliedMeshes; }

/// The mesh records of a chunk meshed on the calling thread, with its dimension's borders.
inline Chunk::MeshLists MeshNow(Chunk& chunk) {
    auto record = std::make_unique<Chunk::task_GenMesh>();
    record->CopyFrom(chunk);
    Chunk::MeshLists lists;
    Chunk::GenMesh(*record, lists);
    return lists;
}

/// The mesh of a lone chunk holding `rows` (one string per row y, one character per tile x: '.'
/// floor, '#' wall, 's' sunken, 'd' deep, ' ' void) from local (0, 0), floor elsewhere.
inline Chunk::MeshLists MeshRows(const std::vector<std::string>& rows, uint16_t fill = kFloor) {
    auto record = std::make_unique<Chunk::task_GenMesh>();
    std::fill(std::begin(record->tiles), std::end(record->tiles), fill);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            record->tiles[x + 64 * y] = c == '#' ? kWall : c == 's' ? kSunken : c == ' ' ? kVoid : kFloor;
        }
    Chunk::MeshLists lists;
    Chunk::GenMesh(*record, lists);
    return lists;
}

class TileTest : public orv::test::MeshTest {
protected:
    void SetUp() override {
        MeshTest::SetUp();
        ClearErrors();
        if (Tile::tileList.empty()) Tile::Init();
        Chunk::BuildMeshParts();
        savedChunk = Chunk::gpuCalls;
        savedSlot = Dimension::RenderSlot::calls;
        Chunk::gpuCalls = {&NoChunkGpu, &NoChunkGpu, &NoChunkGpu, &CountApply};
        Dimension::RenderSlot::calls = {&NoSlotGpu, &NoSlotGpu, &NoSlotPlace, &NoSlotGpu};
        appliedMeshes = 0;
    }
    void TearDown() override {
        meshTasks.clear();
        Chunk::gpuCalls = savedChunk;
        Dimension::RenderSlot::calls = savedSlot;
        MeshTest::TearDown();
    }

private:
    Chunk::GpuCalls savedChunk{};
    Dimension::RenderSlot::Calls savedSlot{};
};

}  // namespace tq::test
