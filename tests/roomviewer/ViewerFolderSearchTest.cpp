// Finding the Rain World folder (saved setting, folder dialog) and the "Open Room" dialog,
// answered by a dialog provider.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/Viewer.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "core/Config.h"
#include "core/EngineState.h"
#include "core/platform/FileDialog.h"
#include "tests/core/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using orv::test::TempFolder;

// The invalid-folder message that must reach standard error when a picked folder is rejected.
constexpr const char* kInvalid =
    "Invalid Rain World Path.  Make sure it's the folder with Rain World's executable, and most importantly "
    "/RainWorld_Data/";

// The dialog provider records every request and answers from the queue. Once the queue is empty it
// returns an empty string, which the viewer takes as a cancel.
class ViewerFolderSearchTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("ORV_HEADLESS", "1", 1);  // error boxes only on standard error
        Config::ResetForTests();
        Orv::ResetEngineStateForTests();
        fs::create_directories(game / "RainWorld_Data/StreamingAssets/world");
        Platform::SetDialogProvider([this](const Platform::DialogRequest& request) {
            requests.push_back(request);
            if (answers.empty()) return std::string();
            std::string answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override {
        // Removes the provider so no later test has its dialogs answered by this fixture.
        Platform::SetDialogProvider({});
        Config::ResetForTests();
        Orv::ResetEngineStateForTests();
    }

    /// FindGameFolder on a fresh viewer; returns its result and what went to standard error.
    bool Find(std::string& err) {
        // Both streams are captured, but only standard error is kept.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const bool found = viewer.FindGameFolder();
        testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return found;
    }

    std::string GameText() const { return game.path.string() + "/"; }

    TempFolder game;
    rain::Rain viewer;
    std::deque<std::string> answers;
    std::vector<Platform::DialogRequest> requests;
};

TEST_F(ViewerFolderSearchTest, SavedFolderNeedsNoDialog) {
    std::string upper = game.path.string();
    const size_t last = upper.rfind('/');
    // Uppercases the last name in the path. The viewer must still accept that folder and keep the
    // saved text as it was written.
    for (size_t i = last + 1; i < upper.size(); ++i) upper[i] = char(std::toupper(upper[i]));
    for (const std::string& saved : {game.path.string(), GameText(), upper}) {
        SCOPED_TRACE(saved);
        Config::Set("rainworldPath", saved);
        std::string err;
        // Cleared on each pass, so each Find must build the instance again.
        viewer.instance = nullptr;
        ASSERT_TRUE(Find(err));
        EXPECT_TRUE(requests.empty());
        std::string expected = saved;
        if (expected.back() != '/') expected += '/';
        EXPECT_EQ(viewer.gameFolder.string(), expected);
        ASSERT_TRUE(viewer.instance);
        EXPECT_EQ(viewer.instance->inputRoot.string(), expected + "RainWorld_Data/StreamingAssets/");
        EXPECT_FALSE(Orv::quitRequested);
    }
}

TEST_F(ViewerFolderSearchTest, DeletedFolderAsksAgainUntilAValidPick) {
    TempFolder wrong;
    Config::Set("rainworldPath", (game / "deleted/").string());
    // The first answer is an empty folder and must be rejected with the invalid-folder message.
    // The second answer is the real game folder.
    answers = {wrong.path.string(), game.path.string()};
    std::string err;
    ASSERT_TRUE(Find(err));
    ASSERT_EQ(requests.size(), 2u) << "an invalid pick opens the dialog again";
    EXPECT_TRUE(requests[0].pickFolder);
    EXPECT_EQ(requests[0].title, "Select Rain World .exe folder");
    EXPECT_EQ(requests[0].defaultFolder, "");
    EXPECT_NE(err.find(std::string("Pellmire - 1.1.2: ") + kInvalid), std::string::npos) << err;
    // The accepted folder is saved with a trailing '/'.
    EXPECT_EQ(Config::Get("rainworldPath"), GameText()) << "saved with its final '/'";
    EXPECT_EQ(viewer.gameFolder.string(), GameText());
}

// With no answers queued, the first dialog is cancelled. That requests a quit, creates no instance
// and leaves the setting at "null".
TEST_F(ViewerFolderSearchTest, CancelQuits) {
    std::string err;
    EXPECT_FALSE(Find(err));
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(Orv::quitRequested);
    EXPECT_FALSE(viewer.instance);
    EXPECT_EQ(Config::Get("rainworldPath"), "null");
}

TEST_F(ViewerFolderSearchTest, LastOpenedFolderReachesTheDialogAsOneArgument) {
    // Spaces, quotes and a command substitution: a shell would split or run this.
    const fs::path odd = game / "it's \"my\" $(touch pwned) rooms";
    fs::create_directories(odd);
    Config::Set("rainworldPath", GameText());
    Config::Set("lastOpenedFolder", odd.string());
    std::string err;
    ASSERT_TRUE(Find(err));
    EXPECT_EQ(viewer.lastOpenedFolder.string(), odd.string() + "/");
    // The picked file "cc_a02_2.png" gives region cc, room a02 and screen 1. The saved setting is
    // the file's folder without a trailing '/'.
    answers = {(odd / "cc_a02_2.png").string()};
    viewer.OpenRoomDialog();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].defaultFolder, odd.string() + "/");
    EXPECT_EQ(requests[0].title, "Open Room");
    EXPECT_FALSE(requests[0].pickFolder);
    EXPECT_FALSE(fs::exists(game / "pwned"));
    EXPECT_EQ(viewer.roomRequest.region, "cc");
    EXPECT_EQ(viewer.roomRequest.room, "a02");
    EXPECT_EQ(viewer.roomRequest.screen, 1);
    EXPECT_EQ(viewer.roomRequest.folder.string(), odd.string() + "/");
    EXPECT_EQ(Config::Get("lastOpenedFolder"), odd.string());
}

TEST_F(ViewerFolderSearchTest, OpenRoomStartsInTheWorldFolderAndCancelDoesNothing) {
    Config::Set("rainworldPath", GameText());
    // A remembered folder that no longer exists is dropped, so the dialog opens in the game's
    // world folder.
    Config::Set("lastOpenedFolder", (game / "gone").string());  // no longer there: not used
    std::string err;
    ASSERT_TRUE(Find(err));
    EXPECT_TRUE(viewer.lastOpenedFolder.empty());
    // No answer is queued, so this dialog is cancelled. The request stays empty and the saved
    // setting is left unchanged.
    viewer.OpenRoomDialog();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].defaultFolder, GameText() + "RainWorld_Data/StreamingAssets/world/");
    EXPECT_TRUE(viewer.roomRequest.room.empty());
    EXPECT_EQ(Config::Get("lastOpenedFolder"), (game / "gone").string());
}

}  // namespace
