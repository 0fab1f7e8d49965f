#include "core/platform/MessageBox.h"

#include <cstdio>
#include <vector>

#include "core/platform/Platform.h"
#include "core/platform/Process.h"

namespace Platform {

void ShowError(const std::string& text, const std::string& caption) {
    std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (!IsWindowThread() || IsHeadless()) return;

    FloatingSuspension floating;
    // --no-markup shows the text as it is: engine texts hold '<', '&' (colour tags) and
    // backslashes that Pango markup or escape processing would otherwise eat.
    RunProcess({"zenity", "--error", "--no-markup", "--title=" + caption, "--text=" + text});
}

}  // namespace Platform
