/*
 * Turns the program's arguments into viewer settings. ParseCommandLine walks `arguments` from
 * index 1 and takes a first argument naming an existing file as the room image. Every other
 * argument is split by SplitOption, and numbers are read by ReadOptionInt. "-w" and "-h" are
 * gathered over the whole line and applied once at the end through OptionWindowSize, so the last
 * of each wins, while "-rwpath" builds the data instance at once. Relative paths are joined to the
 * launch folder, and every existence check matches the path ignoring case; the path helpers below
 * also serve the game folder search.
 */
#include "apps/roomviewer/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>

#include "apps/roomviewer/GameFolder.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "core/Log.h"
#include "core/StringUtil.h"
#include "core/platform/PathResolver.h"
#include "core/platform/Platform.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"

namespace rain {

const char* const kOutputFolder = "~/rainviewer-output/";

namespace {

bool IsRegularFile(const std::filesystem::path& path) {
    // The error_code overload makes a missing or unreadable path give false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(orv::ResolvePathCase(path), error);
}

// Whether `text` is a non-empty run of decimal digits.
bool IsDecimal(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A path the user typed counts from the folder the program was started in: start-up has made the
// program's own folder the working folder by now. Joined as text, so a value's final separator
// (which the game path needs) stays; absolute and empty texts are left as they are.
std::string FromLaunchFolder(const std::string& text) {
    if (text.empty() || std::filesystem::path(text).is_absolute()) return text;
    return (std::filesystem::path(Platform::LaunchFolder()) / text).string();
}

void ApplyWindowSize(int32_t width, int32_t height) {
    // Only window 0 is resized; without it the size options are dropped.
    orv::Window* window = Orv::GetWindow(0);
    if (window == nullptr) return;
    int32_t w = 0, h = 0;
    if (OptionWindowSize(width, height, window->size, vk::deviceProperties.limits.maxImageDimension2D, w, h))
        window->SetSize(w, h);
}

void ApplyGamePathOption(Rain& viewer, CommandLineOptions& options, std::string value) {
    value = FromLaunchFolder(value);
    // The data root is joined as text: without a final separator it would name a sibling folder.
    EnsureTrailingSlash(value);
    // A value naming no existing folder is ignored whole: no instance is made and gameFolderSet
    // stays false.
    if (!IsGameDirectory(value)) return;
    value = orv::ResolvePathCase(value).string();
    // The case-matched text gets its final separator again before the data and world folders are
    // joined to it.
    EnsureTrailingSlash(value);
    if (!IsGameDirectory(value + kWorldFolder))
        LogWarning("'" + value + "' holds no " + kWorldFolder + "; rooms will not be found there.");
    // Done on the spot, so a later valid "-rwpath" replaces both the instance and gameFolder.
    viewer.instance = new vrn::Instance(value + kDataFolder, kOutputFolder);
    viewer.gameFolder = value;
    options.gameFolderSet = true;
}

}  // namespace

CommandLineOptions ParseCommandLine(Rain& viewer) {
    CommandLineOptions options;
    // -1 means not given; they are applied only after the loop, so "-w" alone keeps the window's
    // current height.
    int32_t width = -1, height = -1;
    for (int i = 1; i < argumentCount; ++i) {
        // A null argument becomes empty text, which SplitOption rejects.
        const std::string argument = arguments[i] ? arguments[i] : "";
        Log(argument);
        // Only the first argument may be the room image; when it names no regular file it is
        // parsed as an option like the rest.
        if (i == 1) {
            const std::string file = FromLaunchFolder(argument);
            if (IsRegularFile(file)) {
                options.roomFile = orv::ResolvePathCase(file);
                continue;
            }
        }
        std::string key, value;
        // Arguments not starting with "-" are skipped, and unknown keys fall through the chain
        // below unused.
        if (!SplitOption(argument, key, value)) continue;
        key = orv::StringUtil::ToLower(key);
        // A missing or unreadable value reads as -1 ("-w" or "-w=abc"), which OptionWindowSize
        // treats as not given.
        if (key == "w") width = ReadOptionInt(value);
        else if (key == "h") height = ReadOptionInt(value);
        else if (key == "volatile") viewer.volatileMode = true;
        else if (key == "pal") options.palette = ReadOptionInt(value);
        else if (key == "fpal") options.fadePalette = ReadOptionInt(value);
        else if (key == "rwpath") ApplyGamePathOption(viewer, options, value);
    }
    ApplyWindowSize(width, height);
    return options;
}

bool SplitOption(const std::string& text, std::string& key, std::string& value) {
    if (text.empty() || text[0] != '-') return false;
    const size_t equals = text.find('=');
    // "-volatile": key "volatile", and `value` keeps what it held.
    if (equals == std::string::npos) {
        key = text.substr(1);
        return true;
    }
    // Split at the first '=': "-rwpath=a=b" gives key "rwpath" and value "a=b".
    key = text.substr(1, equals - 1);
    value = text.substr(equals + 1);
    return true;
}

int32_t ReadOptionInt(const std::string& text) {
    std::istringstream stream(text);
    int32_t number = 0;
    // A failed read gives -1, the same value the callers use for "not given".
    if (!(stream >> number)) return -1;
    return number;
}

void ParseRoomImagePath(const std::filesystem::path& path, std::string& region, std::string& room,
                        std::filesystem::path& folder, int32_t& screen) {
    const std::string ext = path.extension().string();
    if (ext.empty()) return;
    std::string s = path.string();
    // With separators unified and the extension cut, "C:\rooms\SU_A02_3.png" becomes
    // "C:/rooms/SU_A02_3", giving folder "C:/rooms/" and stem "SU_A02_3".
    std::replace(s.begin(), s.end(), '\\', '/');
    s.resize(s.size() - ext.size());
    const size_t k = s.rfind('/');
    const std::string folderText = (k == std::string::npos ? s : s.substr(0, k)) + "/";
    const std::string stem = k == std::string::npos ? s : s.substr(k + 1);
    if (ext == ".txt") {
        LogWarning("opening a room from .txt not supported (yet?).");
        return;
    }
    if (ext != ".png") {
        LogError("Unknown extension '" + ext + "'.");
        return;
    }
    const size_t first = stem.find('_');
    if (first == std::string::npos) return;
    const size_t last = stem.rfind('_');
    std::string numberText;
    if (first == last) {  // "<room>_<n>"
        region.clear();
        room = stem.substr(0, first);
        numberText = stem.substr(first + 1);
    } else if (IsDecimal(stem.substr(last + 1))) {
        // "<region>_<room>_<n>" where the room may hold "_" itself: the game's gate rooms
        // ("GATE_SU_DS_1.png") and mods' rooms ("XX_C_A01_1.png").
        region = stem.substr(0, first);
        // "SU_A02_3": first is 2 and last is 6, so region is "SU", room is "A02", numberText is
        // "3" and screen is 2.
        room = stem.substr(first + 1, last - first - 1);
        numberText = stem.substr(last + 1);
    } else {
        // No screen number at the end ("blv_wall02R_1_bkg.png"): the room is the second piece.
        const size_t second = stem.find('_', first + 1);
        region = stem.substr(0, first);
        room = stem.substr(first + 1, second - first - 1);
        // "blv_wall02R_1_bkg": second is 11, so numberText is "1_bkg"; the stream stops at '_' and
        // reads 1, giving screen 0.
        numberText = stem.substr(second + 1);
    }
    std::istringstream number(numberText);
    int32_t n = 0;
    // A number that cannot be read counts as 1, so the screen is 0.
    if (!(number >> n)) n = 1;
    screen = n - 1;
    folder = folderText;
}

bool OptionWindowSize(int32_t width, int32_t height, orv::Vector2 current, uint32_t maxSide, int32_t& outWidth,
                      int32_t& outHeight) {
    // A zero side would leave a window the main loop waits on forever: below 1 is not given.
    if (width < 1) width = -1;
    if (height < 1) height = -1;
    if (width == -1 && height == -1) return false;
    // With width 0, height 720 and a 1280×800 window, width becomes -1, giving 1280×720.
    outWidth = width < 0 ? static_cast<int32_t>(current.x) : width;
    outHeight = height < 0 ? static_cast<int32_t>(current.y) : height;
    if (maxSide > 0) {
        // Compared in 64 bits so a maxSide beyond int32's range cannot wrap; a 20000 width with
        // maxSide 16384 gives 16384.
        outWidth = std::min<int64_t>(outWidth, maxSide);
        outHeight = std::min<int64_t>(outHeight, maxSide);
    }
    return true;
}

void EnsureTrailingSlash(std::string& text) {
    if (text.empty() || text.back() == '/' || text.back() == '\\') return;
    text += '/';
}

bool FileIsNonEmpty(const std::string& path) {
    const std::filesystem::path resolved = orv::ResolvePathCase(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(resolved, error)) return false;
    // Opened at its end, so tellg is the size in bytes; a failed tellg gives -1, which also counts
    // as empty.
    std::ifstream file(resolved, std::ios::binary | std::ios::ate);
    if (!file.is_open()) return false;
    const std::streamoff end = file.tellg();
    return end > 0;
}

bool IsGameDirectory(const std::filesystem::path& path) {
    std::error_code error;
    // The error_code overload turns file-system errors into false.
    return std::filesystem::is_directory(orv::ResolvePathCase(path), error);
}

}  // namespace rain
