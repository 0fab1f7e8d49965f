#include "apps/voxelgame/WorldGen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "core/Log.h"
#include "core/System.h"
#include "core/Task.h"

namespace dravmoor {

std::vector<WorldGenTask> worldGenTasks;
std::vector<Chunk*> meshQueue;
int32_t meshTaskBudget = 0;
orv::Vector3Int playerChunk;
ChunkMeshUpload uploadChunkMesh = &ApplyChunkMesh;

Chunk* WorldGen::GenerateChunk(const TASK_generateContainer& record) {
    Chunk& chunk = *record.chunk;
    std::lock_guard<ChunkLock> data(chunk.dataMutex);
    std::lock_guard<ChunkLock> border(chunk.borderMutex);
    if (chunk.sizeX != 32 || chunk.sizeY != 32 || chunk.sizeZ != 32) {
        LogError("Tried to generate a chunk that does not conform to default chunk dimensions");
        return &chunk;
    }
    // Air everywhere first (pages given back, none written), then the stones: the same blocks
    // as writing every one, but a chunk of air never commits memory.
    chunk.ClearBlocks();
    if (chunk.coords.y != 0) return &chunk;  // world y 1 lies in chunk y 0 only
    const int32_t baseX = chunk.coords.x * 32;
    const int32_t baseZ = chunk.coords.z * 32;
    for (uint32_t x = 0; x < 32; ++x)
        for (uint32_t z = 0; z < 32; ++z)
            if (((baseX + int32_t(x)) & 1) && ((baseZ + int32_t(z)) & 1)) chunk.SetBlock(x, 1, z, 1);
    return &chunk;
}

void* RunTask(WorldGen::TASK_generateContainer& record) { return WorldGen::GenerateChunk(record); }

void* RunTask(Chunk::TaskContainer_GenerateChunkMesh& record) {
    std::lock_guard<ChunkLock> data(record.chunk->dataMutex);
    record.chunk->GenerateMesh(true);
    return record.chunk;
}

// A chunk of air (or one whose blocks hide every face) has no vertices, so no bounds to compute:
// asking for them on a mesh that keeps no data logs an error, one per empty chunk (most of the
// world), and off the registered main thread each such line pauses the caller 10 ms. A chunk
// whose mesh was never made (air, shown by no slot) has nothing to upload.
void ApplyChunkMesh(Chunk& chunk) {
    if (!chunk.HasMesh()) return;
    const orv::sptr<orv::Mesh*>& mesh = chunk.GetMesh();
    mesh->Apply(mesh->vertexCount > 0);
}

void InitMeshTaskBudget() { meshTaskBudget = std::max(orv::System::GetProcessorCount() - 1, 4); }

void StartWorldGen(Chunk* chunk) {
    worldGenTasks.push_back({orv::Task::Start(WorldGen::TASK_generateContainer{chunk}), chunk});
}

void CollectWorldGen() {
    for (size_t i = 0; i < worldGenTasks.size();) {
        if (!orv::Task::IsDone(worldGenTasks[i].id)) {
            ++i;
            continue;
        }
        meshQueue.push_back(static_cast<Chunk*>(orv::Task::GetResult(worldGenTasks[i].id)));
        worldGenTasks.erase(worldGenTasks.begin() + std::ptrdiff_t(i));
    }
}

bool CompareChunkPriority(const Chunk* a, const Chunk* b) { return a->priority < b->priority; }

void ScheduleMeshing() {
    for (Chunk* chunk : meshQueue) {
        // Height counts a fifth: the y term is scaled in float before its absolute value.
        chunk->priority = float(std::abs(chunk->coords.x - playerChunk.x)) +
                          std::fabs(0.2f * float(chunk->coords.y - playerChunk.y)) +
                          float(std::abs(chunk->coords.z - playerChunk.z));
    }
    std::sort(meshQueue.begin(), meshQueue.end(), &CompareChunkPriority);

    const size_t count = meshTaskBudget > 0 ? std::min(size_t(meshTaskBudget), meshQueue.size()) : meshQueue.size();
    std::vector<int64_t> started;
    started.reserve(count);
    for (size_t i = 0; i < count; ++i)
        started.push_back(orv::Task::Start(Chunk::TaskContainer_GenerateChunkMesh{meshQueue[i]}));
    // Every task is waited for within the frame: no mesh is applied while a worker writes it.
    for (int64_t id : started) {
        auto* chunk = static_cast<Chunk*>(orv::Task::GetResult(id));
        if (chunk) uploadChunkMesh(*chunk);
    }
    meshQueue.erase(meshQueue.begin(), meshQueue.begin() + std::ptrdiff_t(count));
}

}  // namespace dravmoor
