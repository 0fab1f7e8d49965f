#pragma once
// Chunk meshing on the engine's workers.
//
// Per frame on the main thread: StartMeshTasks starts a task for every chunk whose meshDirty is
// set and which has no task pending (a chunk changed again while its task runs keeps meshDirty
// and gets a new task once the old one is collected, so a stale result never overwrites a newer
// one). The task copies the tiles and the neighbours' edges when it starts; the worker only fills
// lists. CollectMeshTasks moves finished lists into the chunks' meshes and uploads them.
#include <cstdint>
#include <vector>

#include "apps/tilegame/Chunk.h"

namespace tq {

class Dimension;

/// What a mesh task hands back: its chunk and the geometry.
struct MeshTaskResult {
    Chunk* chunk = nullptr;
    Chunk::MeshLists lists;
};

/// Runs a mesh task on a worker; returns a new MeshTaskResult the collector deletes.
void* RunTask(Chunk::task_GenMesh& record);

/// Ids of mesh tasks not yet collected, in start order. Main thread.
extern std::vector<int64_t> meshTasks;

/// Starts a task for every chunk of `dimension`, in list order, that has meshDirty set and no
/// pending task; clears meshDirty. Main thread.
void StartMeshTasks(Dimension* dimension);
/// Collects every finished task: its chunk takes the geometry (Chunk::TakeMesh). Main thread.
void CollectMeshTasks();
/// Waits for the pending tasks of `dimension`'s chunks and drops their results (the chunks
/// are about to go). Main thread.
void DropMeshTasks(Dimension& dimension);

}  // namespace tq
