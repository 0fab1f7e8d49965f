// config.ini: the loader's line rules, the typed getters and the save through a temporary file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Log.h"

namespace fs = std::filesystem;

namespace {

class ConfigTest : public testing::Test {
protected:
    void SetUp() override {
        Orv::ResetEngineStateForTests();
        Orv::RegisterMainThread();
        Config::ResetForTests();
        folder = fs::temp_directory_path() / ("orv-config-" + std::to_string(::getpid()) + "-" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        Orv::dataFolder = folder.string() + "/";
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        fs::remove_all(folder);
        Orv::ResetEngineStateForTests();
    }
    void WriteConfig(const std::string& text) {
        std::ofstream(folder / "config.ini", std::ios::binary) << text;
    }
    std::string ReadConfig() {
        std::ifstream in(folder / "config.ini", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The console lines logged since the last call (errors carry their colour tags).
    std::vector<std::string> TakeLog() {
        std::vector<std::string> lines;
        auto& history = orv::CommandConsole::PrintHistory();
        for (uint32_t i = seen; i < history.Count(); ++i) lines.push_back(history.At(i));
        seen = history.Count();
        return lines;
    }
    fs::path folder;
    uint32_t seen = 0;
};

TEST_F(ConfigTest, LoaderLineRules) {
    WriteConfig(
        "a = b = c\r\n"
        "  # indented comment\n"
        "// slash comment\n"
        "x=1 # note\n"
        "   \n"
        "k=1\n"
        "k=2\n"
        "=5\n"
        "\n"
        " spaced key  =  inner  value \n");
    TakeLog();
    Config::Load();
    EXPECT_EQ(Config::Get("a"), "b = c");
    EXPECT_EQ(Config::Get("x"), "1 # note");
    EXPECT_EQ(Config::Get("k"), "1");
    EXPECT_EQ(Config::Get(""), "5");
    EXPECT_EQ(Config::Get("spaced key"), "inner  value");
    EXPECT_EQ(Config::Get("# indented comment"), "null");
    EXPECT_EQ(Config::Get("missing"), "null");
    EXPECT_FALSE(Config::IsDirty()) << "loading does not mark the store dirty";

    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Failed to read config line 5"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("config.ini : Failed to add duplicate key 'k'."), std::string::npos) << log[1];
}

TEST_F(ConfigTest, MissingFileLeavesStoreEmpty) {
    Config::Load();
    EXPECT_TRUE(Config::Entries().empty());
    EXPECT_EQ(Config::GetInt("windowRes_X", 10, 100000, 1920), 1920);
}

TEST_F(ConfigTest, TypedGetters) {
    struct Case {
        const char* stored;  // nullptr: key missing
        int min, max, def, expected;
    };
    const Case cases[] = {
        {"12abc", 0, 100, 7, 12},       {"abc", 0, 100, 7, 7},   {"", 0, 100, 7, 7},
        {"500", 0, 255, 0, 255},        {"null", 0, 100, 7, 7},  {"99999999999", 10, 100000, 1920, 1920},
        {"-1", 0, 100, -1, 0},          {nullptr, 0, 100, -1, -1}, {"  42", 0, 100, 0, 42},
        {"-5", -1, 4, -1, -1},
    };
    for (const Case& c : cases) {
        Config::ResetForTests();
        if (c.stored) Config::Set("key", c.stored);
        EXPECT_EQ(Config::GetInt("key", c.min, c.max, c.def), c.expected) << (c.stored ? c.stored : "(missing)");
    }
    Config::Set("uiScale", "0");
    EXPECT_FLOAT_EQ(Config::GetFloat("uiScale", 0.01f, 1000.0f, 1.0f), 0.01f);
    Config::Set("uiScale", "2.5e1xyz");
    EXPECT_FLOAT_EQ(Config::GetFloat("uiScale", 0.01f, 1000.0f, 1.0f), 25.0f);
    Config::Set("uiScale", "auto");
    EXPECT_FLOAT_EQ(Config::GetFloat("uiScale", 0.01f, 1000.0f, 1.0f), 1.0f);
    EXPECT_EQ(Config::Get("uiScale"), "auto") << "getters never write back";
}

TEST_F(ConfigTest, SaveWritesSortedPairsThroughTemporaryFile) {
    WriteConfig("# comment\nzeta = 1\nalpha=2\n\nmid = x = y\n");
    Config::Load();
    Config::Set("beta", "3");
    EXPECT_TRUE(Config::IsDirty());
    EXPECT_TRUE(Config::Save());
    EXPECT_FALSE(Config::IsDirty());
    EXPECT_EQ(ReadConfig(), "alpha = 2\nbeta = 3\nmid = x = y\nzeta = 1\n");
    EXPECT_FALSE(fs::exists(folder / "config.ini.tmp"));
}

TEST_F(ConfigTest, FailedSaveKeepsTheOldFile) {
    WriteConfig("keep = me\n");
    Config::Load();
    Config::Set("new", "value");
    if (::geteuid() == 0) {
        // Root ignores folder permissions: make the temporary name unopenable instead.
        fs::create_directory(folder / "config.ini.tmp");
    } else {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    }
    TakeLog();
    EXPECT_FALSE(Config::Save());
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(ReadConfig(), "keep = me\n");
    const std::vector<std::string> log = TakeLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("settings not saved"), std::string::npos) << log.back();
}

TEST_F(ConfigTest, SaveDoesNotFollowASymlinkAtTheTemporaryName) {
    const fs::path victim = folder / "victim.txt";
    std::ofstream(victim) << "untouched";
    fs::create_symlink(victim, folder / "config.ini.tmp");
    WriteConfig("a = 1\n");
    Config::Load();
    Config::Set("a", "2");
    EXPECT_FALSE(Config::Save());
    std::ifstream in(victim);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "untouched");
    EXPECT_EQ(ReadConfig(), "a = 1\n");
}

TEST_F(ConfigTest, SetRefusesLineBreaks) {
    TakeLog();
    Config::Set("path", "a\nfullscreen = 1");
    Config::Set("bad\rkey", "1");
    EXPECT_EQ(Config::Get("path"), "null");
    EXPECT_FALSE(Config::IsDirty());
    EXPECT_EQ(TakeLog().size(), 2u);
    Config::Set("path", "C:/folder with spaces/x");
    EXPECT_EQ(Config::Get("path"), "C:/folder with spaces/x");
    EXPECT_TRUE(Config::IsDirty());
}

TEST_F(ConfigTest, SetAlwaysMarksDirtyAndSaveIfDirtySavesOnce) {
    Config::Set("k", "v");
    Config::SaveIfDirty();
    EXPECT_EQ(ReadConfig(), "k = v\n");
    fs::remove(folder / "config.ini");
    Config::SaveIfDirty();
    EXPECT_FALSE(fs::exists(folder / "config.ini")) << "nothing changed, nothing written";
    Config::Set("k", "v");
    EXPECT_TRUE(Config::IsDirty()) << "setting the same value still marks dirty";
}

}  // namespace
