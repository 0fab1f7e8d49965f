/*
 * Registers two console commands. One adds or removes a frame hook that draws each player vision
 * value as a coloured label on its tile; the other sets or flips the player's noclip flag. The
 * hook walks a square of side 2r+1 around the player, x outer and y inner, and reads
 * player->vision in that order, restoring the debug colour afterwards.
 */
#include "apps/tilegame/Commands.h"

#include <cstdio>

#include "apps/tilegame/Game.h"
#include "apps/tilegame/Player.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "devtools/CommandConsole.h"
#include "devtools/DebugDraw.h"

namespace tq {

namespace {
constexpr const char* kVisionHook = "tq::ShowPlayerVisibility";
}

void RegisterCommands() {
    orv::CommandConsole::AddCommand("showPlrVision <on/off>", &ShowPlrVisionCommand, "");
    orv::CommandConsole::AddCommand("noclip <on/off>", &NoclipCommand, "");
}

void ShowPlrVisionCommand(std::vector<std::string>& args) {
    // Without at least one argument the command does nothing more.
    if (!orv::CommandConsole::RequireArgs(args, 1)) return;
    if (orv::StringUtil::ParseBool(args[0]))
        orv::CommandConsole::AddFrameHook(kVisionHook, &ShowPlayerVisibility);
    else
        orv::CommandConsole::RemoveFrameHook(kVisionHook);
}

void NoclipCommand(std::vector<std::string>& args) {
    if (!player) {
        LogError("noclip: there is no player.");
        return;
    }
    // With no argument the flag is toggled; otherwise the first argument sets it.
    player->noclip = args.empty() ? !player->noclip : orv::StringUtil::ParseBool(args[0]);
    Log(player->noclip ? "Noclip enabled!" : "Noclip disabled!");
}

// Red and green follow v: 1 gives (0.5, 1.0), 0.5 gives (0.875, 0.625), and any v at or below 0
// gives pure red. Blue and alpha are fixed.
VisionLabel LabelFor(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%f", double(v));
    if (v > 0.0f) return {text, 1.25f - 0.75f * v, 0.25f + 0.75f * v, 0.1f, 0.8f};
    return {text, 1.0f, 0.0f, 0.1f, 0.8f};
}

int ShowPlayerVisibility(void*) {
    if (!player) return -1;
    const orv::Color saved = orv::Debug::GetColor();
    const int r = player->visionRadius;
    const orv::Vector2Int p = player->tilePos;
    size_t count = 0;
    for (int x = p.x - r; x <= p.x + r; ++x)
        for (int y = p.y - r; y <= p.y + r; ++y, ++count) {
            // Cells beyond the stored values are drawn as -1, that is, red.
            const float v = count < player->vision.size() ? player->vision[count] : -1.0f;
            const VisionLabel label = LabelFor(v);
            orv::Debug::SetColor(label.r, label.g, label.b, label.a);
            orv::Debug::DrawText(label.text, {float(x), 0.0f, float(y)}, 0.1f);
        }
    orv::Debug::SetColor(saved);
    return 0;
}

}  // namespace tq
