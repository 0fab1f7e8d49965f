// The window-title splash.
#include "apps/voxelgame/WindowTitle.h"

#include "core/Log.h"
#include "gpu/Window.h"
#include "gpu/WindowLookup.h"

namespace dravmoor::WindowTitle {

namespace {

// Number of random alphabet characters appended to the garbled line.
constexpr int kGarbleCount = 30;

std::string BuildAlphabet() {
    // Each lower-case letter before its capital, but the y pair is two lower-case y (no Y).
    std::string alphabet = "aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyyzZ0123456789";
    alphabet += "!@#$%^&*()-_=+`~[]{}\\|;:'\"<,>./?";
    // Appends the 90 bytes 128 to 217 as single chars; the title carries them raw.
    for (int byte = 128; byte <= 217; ++byte) alphabet += char(byte);
    return alphabet;
}

}  // namespace

const std::array<std::string_view, 25>& SplashLines() {
    // One static array for the whole run, returned by reference.
    static constexpr std::array<std::string_view, 25> lines = {
        "Made with spite <3",
        "Now with 30% more cubes",
        "Chunks all the way down",
        "Totally Garnular!",
        "Morphine Administered",
        "Great great asset",
        "Powered by memory leaks",
        "Stone, but make it shiny",
        "Mind the border chunks",
        "Free-range voxels",
        "enjoy is please eh hehe",
        "Each block hand-placed by a for loop",
        "return *(new Quaternion());",
        kGarbledLine,
        "VK_BORDER_COLLIE_BLACK_OPAQUE",
        "6 is a prime number",
        "animals were harmed in the making",
        "Gravity sold separately",
        "32 cubed and counting",
        "The Game.",
        "Frame time is a state of mind",
        "Fly responsibly",
        "We're Rich!",
        "Now meshing on every core",
        "No collisions were detected",
    };
    return lines;
}

const std::string& GarbleAlphabet() {
    static const std::string alphabet = BuildAlphabet();
    return alphabet;
}

std::string MakeTitle(orv::Random& random) {
    // The range is set to the line count before the draw so the drawn value indexes SplashLines.
    random.SetRange(0, int(SplashLines().size()));
    std::string text(SplashLines()[size_t(random.NextInt())]);
    // Only the kGarbledLine entry gets kGarbleCount random alphabet characters appended; every
    // other line is used as it stands.
    if (text == kGarbledLine) {
        // The range is reset to the alphabet's size for the character draws.
        random.SetRange(0, int(GarbleAlphabet().size()));
        for (int i = 0; i < kGarbleCount; ++i) text += GarbleAlphabet()[size_t(random.NextInt())];
    }
    return "Dravmoor : " + text;
}

// Picks the title once, logs it, and sets it on window 0 only when that window exists.
void SetTitle() {
    orv::Random random(0, int(SplashLines().size()));
    const std::string title = MakeTitle(random);
    LogSuccess(title);
    // Raw bytes, also the garbled ones: X11 stores the title property as given.
    if (orv::Window* window = Orv::GetWindow(0)) window->SetTitle(title);
}

}  // namespace dravmoor::WindowTitle
