#pragma once
#include <cstdint>

namespace Orv {

/// Capacity of the checkpoint store: enough for start-up plus every stage of one frame.
constexpr int32_t kMaxCheckpoints = 512;

/// Checkpoint ids recorded since start-up began or since the current frame began, in recording
/// order. Main thread only; read by the crash log after a fatal error.
extern uint16_t checkpoints[kMaxCheckpoints];
/// Number of valid entries in `checkpoints`, 0..kMaxCheckpoints.
extern int32_t checkpointCount;

/// Records that execution reached checkpoint `id`. When the store is full the last slot is
/// overwritten, so the newest checkpoint is always the last one listed.
void PushCheckpoint(uint16_t id);

/// Empties the store; the main loop calls it at the start of every frame.
void ClearCheckpoints();

}  // namespace Orv

namespace orv {

/// Number of named checkpoint ids (0..kCheckpointNameCount-1).
constexpr uint16_t kCheckpointNameCount = 28;

/// The crash log's name of checkpoint `id` ("FAILURE" for 0, "engineStart" for 1, ...);
/// "unknown" for an id outside the table.
const char* CheckpointName(uint16_t id);

}  // namespace orv
