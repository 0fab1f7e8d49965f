#include "core/platform/MessageBox.h"

#include <cstdio>
#include <vector>

#include "core/platform/Platform.h"
#include "core/platform/Process.h"

namespace Platform {

namespace {
// zenity passes --text through g_strcompress, which turns "\n" and friends into control
// characters; doubling every backslash keeps paths such as "C:\new" intact.
std::string EscapeForZenityText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}
}  // namespace

void ShowError(const std::string& text, const std::string& caption) {
    std::string line = caption + ": " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (!IsWindowThread() || IsHeadless()) return;

    FloatingSuspension floating;
    // --no-markup: engine texts hold '<' and '&' (colour tags, paths) that Pango would eat.
    RunProcess({"zenity", "--error", "--no-markup", "--title=" + caption, "--text=" + EscapeForZenityText(text)});
}

}  // namespace Platform
