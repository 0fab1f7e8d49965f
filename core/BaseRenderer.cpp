#include "core/BaseRenderer.h"

namespace orv {

// Out of line so the renderer's virtual tables are emitted here once.
BaseRenderer::~BaseRenderer() = default;

}  // namespace orv
