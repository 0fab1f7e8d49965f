#pragma once
// World generation and mesh scheduling on the engine's workers.
//
// Main thread, per frame: CollectWorldGen moves every finished generation into meshQueue;
// ScheduleMeshing then meshes the nearest queued chunks (at most meshTaskBudget), waits for
// them and uploads their meshes through uploadChunkMesh.
//
// A generation task holds its chunk's dataMutex and then its borderMutex for the whole
// generation, so a neighbour's mesher never copies a half-written layer; a mesh task holds its
// own chunk's dataMutex and one neighbour's borderMutex at a time.
#include <cstdint>
#include <vector>

#include "apps/voxelgame/Chunk.h"
#include "core/Vector3.h"

namespace dravmoor {

/// The world generator: one layer of single stone blocks at world y 1, on the odd x and z.
class WorldGen {
public:
    /// The work record of a generation task.
    struct TASK_generateContainer {
        Chunk* chunk = nullptr;
    };

    /// Writes the pattern into a 32^3 chunk; any other size logs "Tried to generate a chunk that
    /// does not conform to default chunk dimensions" and keeps the blocks. Takes the chunk's
    /// dataMutex, then its borderMutex. Any thread. Returns the chunk.
    static Chunk* GenerateChunk(const TASK_generateContainer& record);
};

/// Runs a generation task on a worker.
void* RunTask(WorldGen::TASK_generateContainer& record);
/// Runs a mesh task on a worker: GenerateMesh with neighbours under the chunk's dataMutex.
void* RunTask(Chunk::TaskContainer_GenerateChunkMesh& record);

/// A running generation task.
struct WorldGenTask {
    int64_t id = -1;
    Chunk* chunk = nullptr;
};

/// Running generation tasks in start order. Main thread.
extern std::vector<WorldGenTask> worldGenTasks;
/// Generated chunks waiting for a mesh. Main thread.
extern std::vector<Chunk*> meshQueue;
/// Mesh tasks started per frame; 0 or less: no limit.
extern int32_t meshTaskBudget;
/// The chunk priorities are measured from; (0, 0, 0) for the whole run.
extern orv::Vector3Int playerChunk;

/// The upload step of a meshed chunk (main thread): by default ApplyChunkMesh. Tests without a
/// device install their own.
using ChunkMeshUpload = void (*)(Chunk& chunk);
extern ChunkMeshUpload uploadChunkMesh;
/// Uploads the chunk's mesh, which drops its CPU data; the bounds are recomputed when the mesh
/// has vertices (an empty mesh keeps its old bounds and is not drawn). Main thread.
void ApplyChunkMesh(Chunk& chunk);

/// meshTaskBudget = the larger of (processor count - 1) and 4. Call after orv::System::Init.
void InitMeshTaskBudget();

/// Starts generating `chunk` on a worker and records the task. Main thread.
void StartWorldGen(Chunk* chunk);
/// Moves every finished generation, in list order, from worldGenTasks to meshQueue. Main thread.
void CollectWorldGen();
/// Scores the queue (|dx| + |0.2 dy| + |dz| from playerChunk), sorts it, meshes the first
/// min(budget, queue length) on the workers, waits for each in start order, uploads it and
/// drops it from the queue. Main thread.
void ScheduleMeshing();
/// a.priority < b.priority.
bool CompareChunkPriority(const Chunk* a, const Chunk* b);

}  // namespace dravmoor
