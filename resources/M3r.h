#pragma once
// The engine's binary model format. All integers little-endian:
//   "M3R", a padding byte (0), u32 reserved (0), u32 mesh count, then one record per mesh:
//   u8 index width (1: u32 indices, 0: u16), u32 index count, and when that count is not 0:
//   u32 vertex count, the indices, vertex count x 32 vertex bytes.
// A record with index count 0 is 5 bytes and stands for an empty mesh.
// The reader lives in Resources (Resources::DecodeM3r).
#include <cstdint>

#include "resources/ModelData.h"

namespace orv {

class StreamWriter;

/// Bytes before the first mesh record: magic, padding, reserved u32, mesh count.
inline constexpr uint32_t kM3rHeaderSize = 12;
/// Highest index count stored with 16-bit indices (when every index also fits).
inline constexpr uint32_t kM3rMaxShortIndexCount = 65535;

/// Writes `model` as M3R through `writer`, at its current position when `startPosition` is -1,
/// else after seeking there. Logs that animations are not carried (the format holds static
/// geometry only). A mesh without vertices or indices becomes the empty record. Indices are
/// stored in 16 bits only when the count is at most 65535 and every index fits. Any thread.
void EncodeM3rToDisk(StreamWriter& writer, const ModelData& model, int64_t startPosition);

}  // namespace orv
