/*
 * Keeps one world's chunks, entities and a 3×3 block of render slots around a centre chunk. Tile
 * reads and writes find the chunk from the tile coordinates shifted by 6 and then use local cells.
 * An edit marks its chunk, and any edge neighbour, as changed until RebuildDirtyChunks passes them
 * to OnTilesChanged. When the centre moves, AssignRenderSlots binds the nine slots to the chunks
 * at centre plus offset through RenderSlot::calls. FindChunk and GetTile share the lastFound
 * cache.
 */
#include "apps/tilegame/Dimension.h"

#include <algorithm>
#include <cstdlib>

#include "apps/tilegame/Chunk.h"
#include "apps/tilegame/ChunkMesher.h"
#include "apps/tilegame/Entity.h"
#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "apps/tilegame/Tile.h"
#include "core/ErrorPopup.h"
#include "render/Material.h"

namespace tq {

// The list of all dimensions and the current one; the free NotifyEntities below uses the current
// one.
std::vector<Dimension*> dimensions;
Dimension* dimension = nullptr;

void Dimension::RenderSlot::Init(int dx, int dy) {
    offset = {dx, dy};
    calls.init(*this);
}

// Keeps chunk->renderSlot in step with the slot: the old chunk's back-pointer is cleared before
// the new one is set, and then the renderers are rebound.
void Dimension::RenderSlot::SetChunk(Chunk* newChunk) {
    if (chunk) chunk->renderSlot = nullptr;
    chunk = newChunk;
    if (chunk) chunk->renderSlot = this;
    calls.bind(*this);
}

// slots[i][j] gets offset (i-1, j-1), so slots[1][1] is the centre; GetTile and AssignRenderSlots
// index the array the same way.
Dimension::Dimension() {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) slots[i][j].Init(i - 1, j - 1);
}

Dimension::~Dimension() {
    // A pending task's result names its chunk: collect before the chunks go.
    DropMeshTasks(*this);
    for (Chunk* chunk : chunks) delete chunk;
    for (int i = 2; i >= 0; --i)
        for (int j = 2; j >= 0; --j) RenderSlot::calls.release(slots[i][j]);
}

// The new chunk is filled with tile 0. If it lies within one chunk of the centre on both axes, the
// whole block is rebound; for example, centre (2, 2) and chunk (3, 1) trigger this.
Chunk* Dimension::CreateChunk(int cx, int cy) {
    auto* chunk = new Chunk(cx, cy);
    chunk->dimension = this;
    chunk->Fill(0);
    chunks.push_back(chunk);
    if (std::abs(centre.x - cx) <= 1 && std::abs(centre.y - cy) <= 1) AssignRenderSlots();
    return chunk;
}

// Unlike CreateChunk, this sets the centre but neither fills the chunk nor reassigns the slots.
void Dimension::CreateCentreChunk(int cx, int cy) {
    centre = {cx, cy};
    auto* chunk = new Chunk(cx, cy);
    chunk->dimension = this;
    chunks.push_back(chunk);
}

// Tries the cached chunk first, then searches the list in order. A miss returns null and leaves
// the cache untouched.
Chunk* Dimension::FindChunk(int cx, int cy) {
    const orv::Vector2Int wanted{cx, cy};
    if (lastFound && lastFound->position == wanted) return lastFound;
    for (Chunk* chunk : chunks)
        if (chunk->position == wanted) return lastFound = chunk;
    return nullptr;
}

const Tile* Dimension::GetTile(int x, int y) {
    // Right shift rounds toward negative infinity here, so x = -1 gives chunk -1 and x = 130 gives
    // chunk 2.
    const orv::Vector2Int c{x >> 6, y >> 6};
    const orv::Vector2Int local = ToLocal(x, y);
    const auto answer = [&](Chunk* chunk) {
        lastFound = chunk;
        return Tile::Get(chunk->GetTile(local.x, local.y));
    };
    // The lookup tries the cache, then the drawn ring, then every chunk that has tiles; if none
    // matches, the result is Tile::Get(0).
    if (lastFound && lastFound->position == c) return answer(lastFound);
    // The drawn block, centre first and then around it: reads near the player stay cheap.
    static constexpr int kRing[9][2] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    for (const auto& d : kRing) {
        Chunk* chunk = slots[d[0] + 1][d[1] + 1].chunk;
        if (chunk && chunk->position == c) return answer(chunk);
    }
    for (Chunk* chunk : chunks)
        if (chunk->position == c && chunk->tiles) return answer(chunk);
    return Tile::Get(0);
}

// Coordinates outside every chunk are ignored.
void Dimension::SetTile(int x, int y, uint16_t id) {
    Chunk* chunk = ChunkAtTile(x, y);
    if (!chunk) return;
    const orv::Vector2Int local = chunk->ToLocal(x, y);
    chunk->SetTile(local.x, local.y, id);
    MarkChanged(x, y, chunk);
}

// A cell on a chunk edge also marks the neighbour across that edge. At x = 128 (local 0) that is
// tile 127 in chunk 1. A corner marks both sides but not the diagonal chunk.
void Dimension::MarkChanged(int x, int y, Chunk* chunk) {
    chunk->changed = 1;
    const auto mark = [this](int tx, int ty) {
        if (Chunk* neighbour = ChunkAtTile(tx, ty)) neighbour->changed = 1;
    };
    const orv::Vector2Int local = ToLocal(x, y);
    if (local.x == 0)
        mark(x - 1, y);
    else if (local.x == 63)
        mark(x + 1, y);
    if (local.y == 0)
        mark(x, y - 1);
    else if (local.y == 63)
        mark(x, y + 1);
}

// The flag is cleared before OnTilesChanged, so a change made during that call is picked up on the
// next pass.
void Dimension::RebuildDirtyChunks() {
    for (Chunk* chunk : chunks) {
        if (!chunk->changed) continue;
        chunk->changed = 0;
        chunk->OnTilesChanged();
    }
}

// Passing force rebinds the slots even when the centre chunk is unchanged.
void Dimension::SetCentre(int x, int y, bool force) {
    const orv::Vector2Int c{x >> 6, y >> 6};
    if (c == centre && !force) return;
    centre = c;
    AssignRenderSlots();
}

// Every slot is cleared first, so a slot whose chunk is absent ends up empty. Every slot, empty or
// not, is then placed at centre plus its offset.
void Dimension::AssignRenderSlots() {
    for (auto& column : slots)
        for (RenderSlot& slot : column) slot.SetChunk(nullptr);
    for (Chunk* chunk : chunks)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (chunk->position == centre + orv::Vector2Int{dx, dy}) slots[dx + 1][dy + 1].SetChunk(chunk);
    for (auto& column : slots)
        for (RenderSlot& slot : column) RenderSlot::calls.place(slot, centre + slot.offset);
}

void Dimension::SetShaderParams() {
    for (auto& column : slots)
        for (RenderSlot& slot : column) {
            Chunk* chunk = slot.chunk;
            if (!chunk) continue;
            // Only the opaque faces hide walls that stand between the camera and the player.
            if (player && chunk->material) {
                chunk->material->SetPushConstantFloat("playerDepth", float(player->tilePos.y));
                chunk->material->SetPushConstantFloat("playerSouthWall", player->southWallRow);
            }
            chunk->UploadLight();
        }
}

// Resets every drawn chunk's whole light array to 1 when the player sees all, otherwise to 0.1.
void Dimension::ApplyVisibility() {
    const float base = player && player->seeAll ? 1.0f : 0.1f;
    for (auto& column : slots)
        for (RenderSlot& slot : column)
            if (slot.chunk) std::fill(slot.chunk->light.begin(), slot.chunk->light.end(), base);
}

// The count is taken before the loop, so entities added during Update wait for the next call.
void Dimension::UpdateEntities() {
    const size_t count = entities.size();
    for (size_t i = 0; i < count; ++i) entities[i]->Update(int(i));
}

void Dimension::NotifyEntities() {
    const size_t count = entities.size();
    for (size_t i = 0; i < count; ++i) entities[i]->OnPlayerStep(int(i));
}

// After an erase the index stays put, so the element that slides into place is checked too.
void Dimension::RemoveDeadEntities() {
    for (size_t i = 0; i < entities.size();) {
        if (!entities[i]->dead) {
            ++i;
            continue;
        }
        delete entities[i];
        entities.erase(entities.begin() + std::ptrdiff_t(i));
    }
}

// The list is swapped out first, so entities is already empty while the deletes run.
void Dimension::DeleteEntities() {
    std::vector<Entity*> listed;
    listed.swap(entities);
    for (Entity* entity : listed) delete entity;
}

// Shows an error popup only; no chunk is unloaded.
void Dimension::UnloadChunk(int, int) {
    orv::Debug::ErrorPopup("Dimenion::UnloadChunk() does fucking nothing lmao", "OrvEngine");
}

// Does nothing when there is no current dimension.
void NotifyEntities() {
    if (dimension) dimension->NotifyEntities();
}

// Every slot is rebound so that BindSlot applies the new flag to its opaque renderer.
void Dimension::SetEnabled(bool on) {
    enabled = on;
    // Only the opaque renderer: the default calls carry it out through bind.
    for (auto& column : slots)
        for (RenderSlot& slot : column) RenderSlot::calls.bind(slot);
}

}  // namespace tq
