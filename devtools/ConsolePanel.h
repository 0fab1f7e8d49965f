#pragma once
// What the console's panel shares with the built-in commands: the panel's canvas and the
// texture preview that "load_Texture" shows on it. Main thread only.
#include "core/Sptr.h"

namespace orv {
class Canvas;
class Object2D;
}  // namespace orv

namespace orv::CommandConsole {

/// The panel's canvas (empty before Init and after Shutdown).
sptr<Canvas*> PanelCanvas();
/// The texture preview sprite; empty until the first successful "load_Texture".
sptr<Object2D*>& TexturePreview();
/// Stores the open flag and stops history browsing (the logic half of SetOpen).
void StoreOpenState(bool open);
/// Stores the open flag only (a toggle the panel shows at once).
void SetOpenFlag(bool open);
/// Registers the built-in commands in their fixed order.
void BuildCommandTable();
/// Empties the registry, dropping every command's argument names.
void ClearRegistry();

}  // namespace orv::CommandConsole
