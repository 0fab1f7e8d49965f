#pragma once
// The tile game's console commands: "showPlrVision <on/off>" (a per-frame debug view of the
// player's vision values) and "noclip <on/off>" (walk through solid tiles).
//
// Threads: main thread only (the console runs commands and hooks there).
#include <string>
#include <vector>

namespace tq {

/// Registers both commands in the console's global context.
void RegisterCommands();
/// "showPlrVision": on adds the frame hook "tq::ShowPlayerVisibility" (once), off removes it.
void ShowPlrVisionCommand(std::vector<std::string>& args);
/// "noclip": sets (with an argument) or toggles the player's noclip and prints the new state;
/// without a player, an error and no change.
void NoclipCommand(std::vector<std::string>& args);
/// The debug view: each vision value as a label on its tile, coloured by the value. -1 without
/// a player, else 0.
int ShowPlayerVisibility(void* state);
/// The label colour of a vision value v (red where unseen, green at full sight).
struct VisionLabel {
    std::string text;
    float r, g, b, a;
};
VisionLabel LabelFor(float v);

}  // namespace tq
