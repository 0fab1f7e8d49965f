// Placeholders for operations of later issues that this code already calls, so the
// viewer links and runs: each logs nothing and changes only what its caller relies on. Delete a
// definition here when its real one lands in its own file.
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/ShortcutNode.h"

namespace rain {

// Room viewer III (icons and the shortcut network): room loading, the palettes and the frame
// call these already.
void Rain::BuildIcons() {}
void Rain::PulseIcons() {}
void Rain::FixedUpdate() {}
void Rain::PulseShortcut(int, float, float) {}
void ShortcutNode::Update() {}
void ShortcutNode::UpdateColor() {}

}  // namespace rain
