// The viewer's command line, room image paths, the "room" command and the path helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "apps/roomviewer/CommandLine.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/RoomChoice.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "core/Log.h"
#include "core/platform/Platform.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using orv::test::TempFolder;

/// Runs `body` and returns what it printed.
template <typename F>
std::string Printed(F&& body) {
    // Prints that go through the print queue land in the capture only once the queue is flushed,
    // so the flush must come before the capture is read.
    testing::internal::CaptureStdout();
    body();
    FlushPrintQueue();
    return testing::internal::GetCapturedStdout();
}

/// Sets the program's arguments (the program path first) for one test.
class Arguments {
public:
    // Builds a null-terminated argv with the program name first. The pointers point into texts, so
    // texts must not change once they are taken.
    explicit Arguments(std::vector<std::string> given) : texts(std::move(given)) {
        texts.insert(texts.begin(), "roomviewer");
        for (std::string& text : texts) pointers.push_back(text.data());
        pointers.push_back(nullptr);
        rain::argumentCount = int(texts.size());
        rain::arguments = pointers.data();
    }
    // Clears the globals so nothing keeps pointing into this object's strings after it is
    // destroyed.
    ~Arguments() {
        rain::argumentCount = 0;
        rain::arguments = nullptr;
    }

private:
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

TEST(ViewerCommandLineTest, SplitOption) {
    struct Case {
        const char* text;
        bool ok;
        const char* key;
        // "kept" is also the starting value of both outputs, so the test can tell which outputs
        // SplitOption wrote.
        const char* value;  // "kept" when the value must be left as it was
    };
    // Only a leading '-' makes an option. The text is split at the first '=': "-a=b=c" gives key
    // "a" and value "b=c". Without '=' only the key is written. A text without '-' returns false
    // and writes nothing.
    const Case cases[] = {
        {"-w=1280", true, "w", "1280"},
        {"-rwpath=C:/Games/Rain World/", true, "rwpath", "C:/Games/Rain World/"},
        {"-volatile", true, "volatile", "kept"},
        {"-a=b=c", true, "a", "b=c"},
        {"-=5", true, "", "5"},
        {"-", true, "", "kept"},
        {"w=1280", false, "kept", "kept"},
        {"", false, "kept", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string key = "kept", value = "kept";
        EXPECT_EQ(rain::SplitOption(c.text, key, value), c.ok);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, c.value);
    }
}

TEST(ViewerCommandLineTest, ParseRoomImagePath) {
    struct Case {
        const char* path;
        // region starts as "-" so a parse that sets nothing leaves it visibly untouched.
        const char* region;  // "-" when nothing may be set
        const char* room;
        const char* folder;
        int screen;
        const char* message;  // printed line, or ""
    };
    // The screen is one less than the file's last number: "_1" gives 0 and "_12" gives 11.
    // Backslashes become '/'. A bare file name gets a folder made from its stem. Only a lowercase
    // ".png" is accepted, and ".txt" has a message of its own.
    const Case cases[] = {
        {"/rw/world/cc-rooms/cc_a02_1.png", "cc", "a02", "/rw/world/cc-rooms/", 0, ""},
        {"a02_3.png", "", "a02", "a02_3/", 2, ""},
        {"C:\\rw\\world\\su-rooms\\su_a22_2.png", "su", "a22", "C:/rw/world/su-rooms/", 1, ""},
        // A room name holding "_": the game's gate rooms, mods' rooms. Without a screen number
        // at the end the room is the second piece.
        {"/rw/gate_cc_uw_1.png", "gate", "cc_uw", "/rw/", 0, ""},
        {"/rw/world/gates/GATE_SU_DS_2.png", "GATE", "SU_DS", "/rw/world/gates/", 1, ""},
        {"/mods/xx/world/xx-rooms/XX_C_A01_12.png", "XX", "C_A01", "/mods/xx/world/xx-rooms/", 11, ""},
        {"/rw/blv_wall02R_1_bkg.png", "blv", "wall02R", "/rw/", 0, ""},
        {"/rw/gate_cc_uw.png", "gate", "cc", "/rw/", 0, ""},  // "uw" is no number: screen 0
        {"/rw/ds_a01.png", "", "ds", "/rw/", 0, ""},            // "a01" is no number
        {"/rw/ds.png", "-", "", "", 0, ""},                      // no "_": nothing set
        {"/rw/ds_a01", "-", "", "", 0, ""},                      // no extension
        {"/rw/ds_a01.txt", "-", "", "", 0, "opening a room from .txt not supported (yet?)."},
        {"/rw/ds_a01_1.PNG", "-", "", "", 0, "Unknown extension '.PNG'."},
        {"/rw/ds_a01_1.jpg", "-", "", "", 0, "Unknown extension '.jpg'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string region = "-", room, out;
        fs::path folder;
        int32_t screen = 0;
        out = Printed([&] { rain::ParseRoomImagePath(c.path, region, room, folder, screen); });
        EXPECT_EQ(region, c.region);
        EXPECT_EQ(room, c.room);
        EXPECT_EQ(folder.string(), c.folder);
        EXPECT_EQ(screen, c.screen);
        // When no message is expected, nothing at all may be printed.
        if (*c.message) EXPECT_NE(out.find(c.message), std::string::npos) << out;
        else EXPECT_EQ(out, "");
    }
}

TEST(ViewerCommandLineTest, ParseCommandLineOptions) {
    TempFolder folder;
    const fs::path roomFile = folder / "ds_a01_1.png";
    // Writes a real, non-empty file, so the first case finds an existing room image.
    std::ofstream(roomFile) << "png";
    struct Case {
        std::vector<std::string> args;
        bool roomFileSet;
        int palette, fadePalette;
        bool volatileMode;
    };
    // Option names match ignoring case. The last repeat wins. A number that does not parse leaves
    // -1, while " 12x" still reads 12. "-volatile=no" still turns volatile mode on. An option
    // without '-' is ignored. A room file is taken only from the first argument, and only when
    // that file exists.
    const std::vector<Case> cases = {
        {{roomFile.string()}, true, -1, -1, false},
        {{roomFile.string(), "-pal=5", "-FPAL=7", "-Volatile"}, true, 5, 7, true},
        {{(folder / "missing_1.png").string(), "-pal=3"}, false, 3, -1, false},  // not a file: an ignored option
        {{"-pal=abc", "-fpal= 12x"}, false, -1, 12, false},
        {{"-pal=1", "-pal=2"}, false, 2, -1, false},
        {{"-volatile=no", "pal=4", "-other=1"}, false, -1, -1, true},
        {{"-pal=4", roomFile.string()}, false, 4, -1, false},  // only the first argument is a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        Arguments arguments(c.args);
        rain::Rain viewer;
        rain::CommandLineOptions options;
        const std::string printed = Printed([&] { options = rain::ParseCommandLine(viewer); });
        EXPECT_EQ(!options.roomFile.empty(), c.roomFileSet);
        EXPECT_EQ(options.palette, c.palette);
        EXPECT_EQ(options.fadePalette, c.fadePalette);
        EXPECT_EQ(viewer.volatileMode, c.volatileMode);
        // None of these options is given in any case, so each must keep its default.
        EXPECT_FALSE(options.gameFolderSet);
        EXPECT_EQ(options.effectA, -1);
        EXPECT_EQ(options.effectB, -1);
        EXPECT_EQ(options.fadeFactor, -1.0f);
        // Each argument must be logged as typed, including the ones that are ignored.
        for (const std::string& arg : c.args) EXPECT_NE(printed.find(arg), std::string::npos) << "each argument is logged";
    }
}

TEST(ViewerCommandLineTest, GamePathOptionJoinsTheDataRootWithASeparator) {
    TempFolder game;
    fs::create_directories(game / "RainWorld_Data/StreamingAssets/world");
    // A folder without RainWorld_Data is still accepted, but the printed log must contain "holds
    // no".
    TempFolder bare;  // no game data: accepted with a warning
    struct Case {
        std::string value;
        bool set;
        std::string folder;
    };
    // The stored folder always ends in '/', whether or not the value had one. A folder that does
    // not exist sets nothing and creates no instance.
    const std::vector<Case> cases = {
        {game.path.string() + "/", true, game.path.string() + "/"},
        {game.path.string(), true, game.path.string() + "/"},
        {bare.path.string(), true, bare.path.string() + "/"},
        {(game / "missing").string(), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Arguments arguments({"-rwpath=" + c.value});
        rain::Rain viewer;
        rain::CommandLineOptions options;
        const std::string printed = Printed([&] { options = rain::ParseCommandLine(viewer); });
        EXPECT_EQ(options.gameFolderSet, c.set);
        EXPECT_EQ(viewer.gameFolder.string(), c.folder);
        if (!c.set) {
            EXPECT_FALSE(viewer.instance);
            continue;
        }
        ASSERT_TRUE(viewer.instance);
        // The instance reads its input from the game folder joined with
        // "RainWorld_Data/StreamingAssets/".
        EXPECT_EQ(viewer.instance->inputRoot.string(), c.folder + "RainWorld_Data/StreamingAssets/");
        const bool warned = printed.find("holds no") != std::string::npos;
        EXPECT_EQ(warned, c.value == bare.path.string());
    }
}

// Start-up makes the program's folder the working folder before the command line is read, so a
// relative room image or game path must count from the folder the program was started in.
TEST(ViewerCommandLineTest, RelativePathsCountFromTheLaunchFolder) {
    TempFolder launch;
    fs::create_directories(launch / "game/RainWorld_Data/StreamingAssets/world");
    fs::create_directories(launch / "rooms");
    std::ofstream(launch / "rooms/ds_b_a01_1.png") << "png";
    TempFolder working(true);  // holds none of those names
    struct Case {
        const char* label;
        bool launchKept;  // false: no launch folder recorded, the working folder serves
        std::vector<std::string> args;
        std::string roomFile;    // expected, "" when none
        std::string gameFolder;  // expected, "" when not set
    };
    const std::string root = launch.path.string() + "/";
    // Relative names are joined to the launch folder as typed, without removing "./". When a name
    // is missing from the launch folder, nothing is set; the working folder is not tried instead.
    const std::vector<Case> cases = {
        {"relative image and game folder", true, {"rooms/ds_b_a01_1.png", "-rwpath=game/"}, root + "rooms/ds_b_a01_1.png", root + "game/"},
        {"dotted names are joined as typed", true, {"./rooms/ds_b_a01_1.png", "-rwpath=./game"}, root + "./rooms/ds_b_a01_1.png", root + "./game/"},
        {"absolute paths stay as they are", true, {root + "rooms/ds_b_a01_1.png", "-rwpath=" + root + "game/"}, root + "rooms/ds_b_a01_1.png", root + "game/"},
        {"names missing from the launch folder", true, {"rooms/missing_1.png", "-rwpath=missing/"}, "", ""},
        {"no launch folder: the working folder", false, {"rooms/ds_b_a01_1.png", "-rwpath=game/"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty text records no launch folder.
        Platform::SetLaunchFolder(c.launchKept ? launch.path.string() : "");
        Arguments arguments(c.args);
        rain::Rain viewer;
        rain::CommandLineOptions options;
        const std::string printed = Printed([&] { options = rain::ParseCommandLine(viewer); });
        EXPECT_EQ(options.roomFile.string(), c.roomFile);
        EXPECT_EQ(viewer.gameFolder.string(), c.gameFolder);
        EXPECT_EQ(options.gameFolderSet, !c.gameFolder.empty());
        for (const std::string& arg : c.args) EXPECT_NE(printed.find(arg), std::string::npos) << "logged as typed";
    }
    // Clears the launch folder so the check below, and later tests, see none recorded.
    Platform::SetLaunchFolder("");
    // Without a recorded launch folder the working folder serves.
    fs::create_directories(working / "game/RainWorld_Data/StreamingAssets/world");
    Arguments arguments({"-rwpath=game/"});
    rain::Rain viewer;
    Printed([&] { rain::ParseCommandLine(viewer); });
    // With no launch folder recorded, the relative game path resolves against the working folder.
    EXPECT_EQ(viewer.gameFolder.string(), working.path.string() + "/game/");
}

TEST(ViewerCommandLineTest, WindowSizeOptions) {
    struct Case {
        const char* label;
        int w, h;
        bool resize;
        int outW, outH;
    };
    const orv::Vector2 current{1280, 720};
    // A size of -1 or 0 counts as not given. When only one side is given, the other keeps its
    // current value. Any given side is clamped to the largest image size, passed in here as 16384.
    const Case cases[] = {
        {"neither", -1, -1, false, 0, 0},
        {"both", 800, 600, true, 800, 600},
        {"w alone keeps the height", 1024, -1, true, 1024, 720},
        {"h alone keeps the width", -1, 500, true, 1280, 500},
        {"zero sizes are not given", 0, 0, false, 0, 0},
        {"zero width keeps the width", 0, 400, true, 1280, 400},
        {"clamped to the largest image", 99999, 300, true, 16384, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int32_t w = 0, h = 0;
        EXPECT_EQ(rain::OptionWindowSize(c.w, c.h, current, 16384, w, h), c.resize);
        // The output sizes are only checked when a resize is reported.
        if (!c.resize) continue;
        EXPECT_EQ(w, c.outW);
        EXPECT_EQ(h, c.outH);
    }
    // Text with no digits gives -1. Leading spaces are skipped and trailing text is ignored. A
    // number too large for the type also gives -1.
    EXPECT_EQ(rain::ReadOptionInt("abc"), -1);
    EXPECT_EQ(rain::ReadOptionInt(" 42px"), 42);
    EXPECT_EQ(rain::ReadOptionInt("99999999999"), -1);
}

TEST(ViewerCommandLineTest, RoomCommand) {
    // The loads run on an empty game folder: each fails (logged, the box on standard error).
    setenv("ORV_HEADLESS", "1", 1);
    TempFolder game;
    // RoomCommand works on the global app, so the test installs one with an instance over an empty
    // folder.
    rain::app = new rain::Rain();
    rain::app->instance = new vrn::Instance(game.path, game.path / "out");
    struct Case {
        std::vector<std::string> args;
        const char* region;  // "" when nothing is loaded
        const char* room;
        bool messages;
    };
    // The region is the first piece between underscores and the room is everything after it.
    // Leading, trailing and doubled underscores are skipped, so "__cc__a02_" gives "cc" and "a02".
    // A name without '_' requests nothing and prints no usage text. Only an empty argument list
    // prints both messages.
    const std::vector<Case> cases = {
        {{}, "", "", true},
        {{"sl_ai"}, "sl", "ai", false},
        {{"gate_cc_uw"}, "gate", "cc_uw", false},
        {{"__cc__a02_"}, "cc", "a02", false},
        {{"single"}, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        // Each case starts from an empty request, so a case that requests nothing cannot show the
        // values left by the case before.
        rain::app->roomRequest = {};
        const std::string printed = Printed([&] { rain::RoomCommand(c.args); });
        EXPECT_EQ(rain::app->roomRequest.region, c.region);
        EXPECT_EQ(rain::app->roomRequest.room, c.room);
        EXPECT_EQ(rain::app->roomRequest.screen, 0);
        EXPECT_TRUE(rain::app->roomRequest.folder.empty());
        const bool both = printed.find("Not enough arguments, 1 expected.") != std::string::npos &&
                          printed.find("please provide a room name such as \"cc_a02\"") != std::string::npos;
        EXPECT_EQ(both, c.messages) << printed;
        // Apart from the no-argument case, the usage hint must not be printed.
        if (!c.messages) { EXPECT_EQ(printed.find("please provide"), std::string::npos) << printed; }
    }
    // Clears the global pointer so later tests do not see this app.
    rain::app = nullptr;
}

TEST(ViewerCommandLineTest, PathHelpers) {
    // An empty text stays empty. A trailing backslash already counts as a separator, so no '/' is
    // added after it.
    const std::pair<const char*, const char*> slashes[] = {
        {"", ""}, {"a", "a/"}, {"a/", "a/"}, {"a\\", "a\\"}, {"/games/rw", "/games/rw/"}};
    for (const auto& [in, out] : slashes) {
        std::string text = in;
        rain::EnsureTrailingSlash(text);
        EXPECT_EQ(text, out) << in;
    }
    TempFolder folder;
    // Closing at once leaves a file of zero bytes.
    std::ofstream(folder / "empty.txt").close();
    std::ofstream(folder / "one.txt") << "x";
    EXPECT_FALSE(rain::FileIsNonEmpty((folder / "empty.txt").string()));
    EXPECT_TRUE(rain::FileIsNonEmpty((folder / "one.txt").string()));
    // The file name is matched ignoring case, so the uppercase name finds "one.txt".
    EXPECT_TRUE(rain::FileIsNonEmpty((folder / "ONE.TXT").string())) << "matched ignoring case";
    EXPECT_FALSE(rain::FileIsNonEmpty((folder / "missing.txt").string())) << "unopenable counts as empty";
    EXPECT_FALSE(rain::FileIsNonEmpty(folder.path.string())) << "a folder is not a non-empty file";
}

TEST(ViewerCommandLineTest, EveryRandomRoomComesUp) {
    std::set<std::string> seen;
    // Draws at most 2000 times and stops early once every sample room has come up.
    for (int i = 0; i < 2000 && seen.size() < rain::sampleRooms.size(); ++i) {
        std::string region, room;
        rain::PickRandomRoom(region, room);
        seen.insert(region + "_" + room);
    }
    // Comparing the whole set also fails if any pick is not in the sample list.
    EXPECT_EQ(seen, std::set<std::string>(rain::sampleRooms.begin(), rain::sampleRooms.end()));
}

}  // namespace
