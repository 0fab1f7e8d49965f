#pragma once
// Static geometry out of FBX 7.x files, binary or ASCII.
#include <cstdint>

#include "resources/ModelData.h"

namespace orv::Fbx {

/// Imports the `size` bytes of an FBX file held in memory: one mesh per "Mesh" geometry under
/// the top-level Objects node, in file order (other geometry classes are skipped; a mesh
/// without vertices is an empty mesh). Each polygon corner becomes one 32-byte vertex: the
/// control point's position, the first normal layer's and UV layer 0's values, copied unchanged
/// (no axis, unit or V change; missing layers give zeros). Polygons of more than three corners
/// are fanned into triangles from their first corner. With `weld`, corners with identical bytes
/// then share one vertex. Big-endian files, versions below 7.0 and malformed files are logged as
/// one error and give a model with no meshes. Any thread; touches no shared state.
ModelData Import(const uint8_t* data, uint32_t size, bool weld);

}  // namespace orv::Fbx
