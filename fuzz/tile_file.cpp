// Fuzzes the tile-file reader and pastes what it accepts into a one-chunk dimension whose GPU
// calls do nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/Dimension.h"
#include "apps/tilegame/Tile.h"
#include "apps/tilegame/TileFile.h"
#include "core/StreamReader.h"
#include "fuzz/support/QuietEngine.h"

namespace {

void NoChunkGpu(tq::Chunk&) {}
void NoSlotGpu(tq::Dimension::RenderSlot&) {}
void NoSlotPlace(tq::Dimension::RenderSlot&, orv::Vector2Int) {}

tq::Dimension& World() {
    // Built once and never freed, so the same one-chunk dimension serves every input and earlier
    // pastes can remain in it.
    static tq::Dimension* world = [] {
        tq::Chunk::gpuCalls = {&NoChunkGpu, &NoChunkGpu, &NoChunkGpu, &NoChunkGpu};
        tq::Dimension::RenderSlot::calls = {&NoSlotGpu, &NoSlotGpu, &NoSlotPlace, &NoSlotGpu};
        tq::Tile::Init();
        auto* made = new tq::Dimension();
        // The only chunk, at 0, 0.
        made->CreateChunk(0, 0);
        return made;
    }();
    return *world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    tq::Dimension& world = World();
    auto stream = std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
    // The window covers the whole input, from offset 0 for size bytes.
    orv::StreamReader reader(std::move(stream), 0, size, "fuzz.tiles");
    const tq::TileFile file = tq::TileFile::Read(reader);
    // Pasted even when the read refused the input, first with negative and then with larger
    // arguments.
    tq::TileFile::Paste(&file, &world, -3, -3, -1, -1);
    tq::TileFile::Paste(&file, &world, 60, 60, 2, 70);
    return 0;
}
