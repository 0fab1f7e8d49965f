/*
 * Tests the platform file dialog and error box: how filter lists become glob patterns and dialog
 * requests, and how those requests reach zenity or an installed provider. A fake zenity script
 * placed first on PATH records its argument list and replies with output and an exit status read
 * from environment variables the fixture sets, so the real dialog code runs without a window.
 * Other tests cover the cases that open no window (headless, CI, no display, worker threads, a
 * missing program), which fall back to standard error, a logged line or an empty answer.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/platform/FileDialog.h"
#include "core/platform/MessageBox.h"
#include "core/platform/Platform.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using orv::test::ReadFile;
using orv::test::TempFolder;
using Args = std::vector<std::string>;

// Leading dots and stars are stripped before "*." is prepended, so png, .png and *.png all give
// *.png; an empty extension list gives *.*.
TEST(FileDialogFilterTest, PatternsIgnoreDotsAndStars) {
    struct Case {
        std::vector<std::string> extensions;
        Args patterns;
    };
    const std::vector<Case> cases = {
        {{"png"}, {"*.png"}},
        {{".png"}, {"*.png"}},
        {{"*.png"}, {"*.png"}},
        {{"png", "jpg"}, {"*.png", "*.jpg"}},
        {{}, {"*.*"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Platform::FilterPatterns({false, "Images", c.extensions}), c.patterns);
}

// A folder filter, even in the second slot, makes the whole request a folder picker and drops
// every file type; without it, the two file filters become two types, in order.
TEST(FileDialogFilterTest, FirstFolderFilterMakesAFolderPickerWithoutTypes) {
    const std::vector<Platform::FileFilter> filters = {
        {false, "Room Images", {"png", "jpg"}}, {true, "", {}}, {false, "Text", {"txt"}}};
    Platform::DialogRequest picker = Platform::BuildDialogRequest("/data", "Pick", filters);
    EXPECT_TRUE(picker.pickFolder);
    EXPECT_TRUE(picker.types.empty());

    Platform::DialogRequest files = Platform::BuildDialogRequest("", "Open", {filters[0], filters[2]});
    EXPECT_FALSE(files.pickFolder);
    ASSERT_EQ(files.types.size(), 2u);
    EXPECT_EQ(files.types[0].name, "Room Images");
    EXPECT_EQ(files.types[1].patterns, Args{"*.txt"});
}

// A `zenity` placed first on PATH that records its arguments (NUL-separated), prints a canned
// answer and exits with a canned status. The real dialogs run as if a person were there.
class FakeZenityTest : public testing::Test {
protected:
    // Engine state is reset and the main thread registered, because dialogs and error boxes from
    // other threads open nothing.
    void SetUp() override {
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        fs::create_directory(folder / "bin");
        // The script writes each argument followed by a NUL, so arguments containing spaces or
        // quotes can be split back exactly. It prints the answer only when the answer is non-empty
        // and exits with a status that defaults to 0.
        orv::test::WriteFile(folder / "bin" / "zenity",
                             "#!/bin/sh\n"
                             "printf '%s\\0' \"$@\" > \"$FAKE_ZENITY_LOG\"\n"
                             "[ -n \"$FAKE_ZENITY_ANSWER\" ] && printf '%s\\n' \"$FAKE_ZENITY_ANSWER\"\n"
                             "exit \"${FAKE_ZENITY_STATUS:-0}\"\n");
        chmod((folder / "bin" / "zenity").c_str(), 0755);
        // Putting the fake's folder first makes it the zenity found on the search path.
        setenv("PATH", ((folder / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
        setenv("FAKE_ZENITY_LOG", (folder / "argv").c_str(), 1);
        // Each test starts from an empty, successful reply and the desktop-session environment.
        Answer("", 0);
        PersonPresent();
    }

    // The environment of a desktop session: a display and no headless switch.
    static void PersonPresent() {
        setenv("ORV_HEADLESS", "0", 1);
        setenv("DISPLAY", ":fake", 1);
        unsetenv("CI");
    }

    void Answer(const std::string& path, int status) {
        setenv("FAKE_ZENITY_ANSWER", path.c_str(), 1);
        setenv("FAKE_ZENITY_STATUS", std::to_string(status).c_str(), 1);
    }

    bool ZenityRan() const { return fs::exists(folder / "argv"); }

    Args RecordedArgs() const {
        std::string log = ReadFile(folder / "argv");
        Args args;
        size_t start = 0;
        // Splits at each NUL; the text after the last NUL is dropped, and it is empty because
        // every argument ends with a NUL.
        for (size_t end; (end = log.find('\0', start)) != std::string::npos; start = end + 1) {
            args.push_back(log.substr(start, end - start));
        }
        return args;
    }

    TempFolder folder;
};

// The title and folder contain quotes, semicolons and command substitutions. They must reach
// zenity as single arguments, and the marker file must never be created, which it would be if a
// shell had run them.
TEST_F(FakeZenityTest, HostileTitleAndFolderArriveAsSingleArguments) {
    const std::string marker = (folder / "pwned").string();
    const std::string title = "-t \"quoted\" 'single'; $(touch " + marker + ") `touch " + marker + "`";
    const std::string defaultFolder = (folder / "-dir with \"q\" ; $(touch ").string() + marker + ")";
    Answer("/rooms/room one.png", 0);

    std::string chosen =
        Platform::OpenFileDialog(defaultFolder, title, {{false, "Room Images", {"png", "jpg"}}});

    EXPECT_EQ(chosen, "/rooms/room one.png");
    // The default folder gets a trailing slash, and the filter becomes "name | patterns" with the
    // patterns separated by spaces.
    EXPECT_EQ(RecordedArgs(), (Args{"--file-selection", "--title=" + title, "--filename=" + defaultFolder + "/",
                                    "--file-filter=Room Images | *.png *.jpg"}));
    EXPECT_FALSE(fs::exists(marker)) << "a shell interpreted the arguments";
}

// Exit status 1 with no output yields an empty answer; the folder filter adds --directory and no
// --file-filter.
TEST_F(FakeZenityTest, CancelledFolderPickerAnswersEmpty) {
    Answer("", 1);
    std::string chosen = Platform::OpenFileDialog("", "Select Rain World .exe folder", {{true, "", {}}});
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(RecordedArgs(), (Args{"--file-selection", "--title=Select Rain World .exe folder", "--directory"}));
}

// The text is passed unchanged, with --no-markup, and is also written to standard error as
// "caption: text".
TEST_F(FakeZenityTest, ErrorBoxPassesTheTextVerbatimWithoutMarkup) {
    testing::internal::CaptureStderr();
    Platform::ShowError("C:\\new <c(1, .5, .5)> & $(x)", "OrvEngine");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OrvEngine: C:\\new <c(1, .5, .5)> & $(x)\n");
    EXPECT_EQ(RecordedArgs(),
              (Args{"--error", "--no-markup", "--title=OrvEngine", "--text=C:\\new <c(1, .5, .5)> & $(x)"}));
}

// Each case starts from the desktop environment and changes one variable; any one of the three
// alone keeps zenity from starting.
TEST_F(FakeZenityTest, HeadlessErrorBoxOnlyWritesStandardError) {
    struct Case {
        const char* variable;
        const char* value;  // nullptr: unset
    };
    const Case cases[] = {{"ORV_HEADLESS", "1"}, {"CI", "true"}, {"DISPLAY", nullptr}};
    for (const Case& c : cases) {
        PersonPresent();
        if (c.value) setenv(c.variable, c.value, 1);
        else unsetenv(c.variable);
        testing::internal::CaptureStderr();
        Platform::ShowError("text", "caption");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "caption: text\n") << c.variable;
        EXPECT_FALSE(ZenityRan()) << c.variable;
    }
}

// On a worker thread, neither call opens a window: the error goes only to standard error, and the
// dialog answers empty.
TEST_F(FakeZenityTest, WorkerThreadsGetNoWindows) {
    bool providerCalled = false;
    std::string chosen = "unset";
    testing::internal::CaptureStderr();
    std::thread([&] {
        Platform::ShowError("from a worker", "OrvEngine");
        chosen = Platform::OpenFileDialog("", "Open Room", {});
    }).join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "OrvEngine: from a worker\n");
    EXPECT_EQ(chosen, "");
    EXPECT_FALSE(ZenityRan());

    // Even an installed provider is not consulted off the main thread.
    Platform::SetDialogProvider([&](const Platform::DialogRequest&) {
        providerCalled = true;
        return std::string("/x");
    });
    std::thread([&] { chosen = Platform::OpenFileDialog("", "Open Room", {}); }).join();
    // The provider is global, so it is cleared before later tests run.
    Platform::SetDialogProvider({});
    EXPECT_EQ(chosen, "");
    EXPECT_FALSE(providerCalled);
}

// Both refusals print a line on standard output that explains the empty answer.
TEST_F(FakeZenityTest, HeadlessOrMissingDialogProgramIsLoggedAsCancelled) {
    testing::internal::CaptureStdout();
    setenv("ORV_HEADLESS", "1", 1);
    EXPECT_EQ(Platform::OpenFileDialog("", "Open Room", {}), "");
    EXPECT_FALSE(ZenityRan());

    setenv("ORV_HEADLESS", "0", 1);
    // A PATH pointing at a folder with no zenity in it makes starting the program fail.
    setenv("PATH", (folder / "empty").c_str(), 1);
    EXPECT_EQ(Platform::OpenFileDialog("", "Open Room", {}), "");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("no display to show it on"), std::string::npos) << out;
    EXPECT_NE(out.find("cannot start 'zenity'"), std::string::npos) << out;
}

TEST_F(FakeZenityTest, ProviderAnswersWhileTheMainWindowIsNotOnTop) {
    setenv("ORV_HEADLESS", "1", 1);  // a provider answers even headless
    bool floating = true;
    // The hooks read and set whether the main window floats on top; the dialog clears this flag
    // while the provider runs and sets it back afterwards.
    Platform::SetFloatingHooks({[&] { return floating; }, [&](bool on) { floating = on; }});
    Platform::DialogRequest seen;
    bool floatingDuringDialog = true;
    Platform::SetDialogProvider([&](const Platform::DialogRequest& request) {
        seen = request;
        floatingDuringDialog = floating;
        return std::string("/rooms/su_a01.png");
    });

    std::string chosen = Platform::OpenFileDialog("/rooms", "Open Room", {{false, "Room Images", {"png"}}});
    // The provider and hooks are global, so both are cleared right away, before the checks, and do
    // not reach later tests.
    Platform::SetDialogProvider({});
    Platform::SetFloatingHooks({});

    EXPECT_EQ(chosen, "/rooms/su_a01.png");
    EXPECT_EQ(seen.defaultFolder, "/rooms");
    EXPECT_EQ(seen.title, "Open Room");
    EXPECT_FALSE(floatingDuringDialog);
    EXPECT_TRUE(floating);
    EXPECT_FALSE(ZenityRan());
}

}  // namespace
