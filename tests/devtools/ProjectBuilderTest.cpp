// The project builder's dialogue against a fake `cmake` first on PATH, which records its
// arguments and working folder; and one real build of a tiny CMake project by the program.
#include "devtools/ProjectBuilder.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/platform/Process.h"
#include "resources/GrovPack.h"
#include "tests/core/TempFolder.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;
namespace pb = orv::ProjectBuilder;

/// A folder name that ran its own command when the build was a shell line.
const std::string kHostileName = "a b;touch PWNED";

void Put(const fs::path& path, const std::string& text = "x") {
    fs::create_directories(path.parent_path());
    WriteFile(path, text);
}

/// How many lines logged since the test began contain `text`.
int CountLogged(const std::string& text) {
    const auto& history = orv::CommandConsole::PrintHistory();
    int count = 0;
    for (uint32_t i = 0; i < history.Count(); ++i) count += history.At(i).find(text) != std::string::npos;
    return count;
}

/// How often `needle` occurs in `text`.
int Occurrences(const std::string& text, const std::string& needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

/// The file names of a pack, recursively.
std::vector<std::string> PackPaths(const fs::path& pack) {
    std::vector<std::string> paths;
    const auto opened = GrovPack::Open(pack);
    if (opened)
        for (const GrovPack::Entry& entry : opened->List("", true)) paths.push_back(entry.path);
    return paths;
}

/// One recorded start of the fake cmake.
struct CmakeCall {
    std::string folder;              ///< its working folder
    std::vector<std::string> args;   ///< argv[1..]
};

/// A working folder (entered for the test's length, so it is the builder's) and a fake
/// `cmake` first on PATH that records each start and exits with $FAKE_CMAKE_EXIT (0 when unset).
class ProjectBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        work = temp.path / kHostileName;
        fs::create_directories(work);
        fs::current_path(work);
        Put(tools / "cmake",
            "#!/bin/sh\n"
            "{ printf 'cwd=%s\\n' \"$(pwd)\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; echo end; }"
            " >> \"$FAKE_CMAKE_LOG\"\n"
            "exit \"${FAKE_CMAKE_EXIT:-0}\"\n");
        fs::permissions(tools / "cmake", fs::perms::owner_all);
        setenv("FAKE_CMAKE_LOG", (tools / "calls").c_str(), 1);
        setenv("PATH", (tools.path.string() + ":" + systemPath).c_str(), 1);
        setenv("ORV_HEADLESS", "1", 1);  // the popup goes to standard error only
    }

    /// Runs the dialogue on `input`; the prompts written go to `prompts`.
    bool Dialogue(const std::string& input, std::string* prompts = nullptr, std::string* rest = nullptr) {
        std::istringstream in(input);
        std::ostringstream out;
        const bool done = pb::Run(in, out);
        if (prompts) *prompts = out.str();
        if (rest) std::getline(in, *rest, '\0');
        return done;
    }

    /// A project in the working folder with one resource.
    void AddProject(const std::string& name) {
        Put(work / name / "CMakeLists.txt", "project(x)\n");
        Put(work / name / "Resources" / "greeting.txt", "hi");
    }

    std::vector<CmakeCall> Calls() const {
        std::vector<CmakeCall> calls;
        std::istringstream log(ReadFile(tools / "calls"));
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("cwd=", 0) == 0) calls.push_back({line.substr(4), {}});
            if (line.rfind("arg=", 0) == 0) calls.back().args.push_back(line.substr(4));
        }
        return calls;
    }

    const std::string systemPath = std::getenv("PATH");
    TempFolder temp{true};
    TempFolder tools;
    fs::path work;  ///< the working folder, itself named like the hostile project
};

TEST_F(ProjectBuilderTest, FindsOneProjectPerSubFolderAndListsThemInTheMenu) {
    AddProject("game");
    AddProject(kHostileName);
    Put(work / "CMakeLists.txt");                               // the working folder is no project
    Put(work / "deep" / "inner" / "CMakeLists.txt");            // two levels down
    fs::create_directories(work / "odd" / "CMakeLists.txt");     // a folder of that name
    Put(work / "notes.txt");

    const std::vector<pb::Project> projects = pb::FindProjects(work);
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[0].folder, (work / kHostileName).string() + "/");
    EXPECT_EQ(projects[1].folder, (work / "game").string() + "/");
    EXPECT_EQ(projects[1].solution, "CMakeLists.txt");

    EXPECT_FALSE(Dialogue(""));
    for (const char* line : {"==== Choose a Project ====", "[1] a b;touch PWNED/CMakeLists.txt",
                             "[2] game/CMakeLists.txt", "[3] Pack a folder as .grov"})
        EXPECT_EQ(CountLogged(line), 1) << line;
}

TEST_F(ProjectBuilderTest, MenuAsksAgainUntilAValidChoiceAndStopsAtEndOfInput) {
    AddProject("game");  // n = 1: 1 builds, 2 packs a folder
    struct Case {
        const char* input;
        int menuPrompts;   // ">:" written
        bool built;        // cmake ran
        bool packPrompt;   // the folder was asked for
    };
    const Case cases[] = {
        {"", 1, false, false},          {"0\n", 2, false, false},     {"-1\n", 2, false, false},
        {"3\n", 2, false, false},       {"\n", 2, false, false},      {"abc\n", 2, false, false},
        {"99999999999\n", 2, false, false}, {"0\n\n1abc\n\n", 3, true, false}, {" 2\n", 1, false, true},
        {"\t+1\r\n", 1, true, false},
    };
    for (const Case& c : cases) {
        fs::remove(tools / "calls");
        std::string prompts;
        Dialogue(c.input, &prompts);
        EXPECT_EQ(Occurrences(prompts, ">:"), c.menuPrompts) << c.input;
        EXPECT_EQ(!Calls().empty(), c.built) << c.input;
        EXPECT_EQ(prompts.find("relativeFolderPath: ") != std::string::npos, c.packPrompt) << c.input;
    }
}

TEST_F(ProjectBuilderTest, EndOfInputOrAReadErrorEndsEveryPrompt) {
    Put(work / "assets" / "a.txt");
    for (const char* input : {"", "1\n", "1\nnope\n", "1\nassets\n", "1\nassets\na.b\n"}) {
        std::string prompts;
        EXPECT_FALSE(Dialogue(input, &prompts)) << input;
        EXPECT_FALSE(fs::exists(work / "Built")) << input;
    }
    std::istringstream broken("1\n");
    broken.setstate(std::ios::badbit);
    std::ostringstream out;
    EXPECT_FALSE(pb::Run(broken, out));
    EXPECT_GE(CountLogged("Input ended"), 6);
}

/// Runs `check` as an unprivileged user when this process is root (which reads every folder),
/// in a child process; returns its result.
int RunUnprivileged(const std::function<int()>& check) {
    if (geteuid() != 0) return check();
    const pid_t child = fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        _exit(check());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST_F(ProjectBuilderTest, AFolderThatCannotBeListedIsWarnedAboutAndSkipped) {
    AddProject("game");
    AddProject("locked");
    fs::permissions(temp.path, fs::perms::all);
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(work / "locked", fs::perms::none);
    const int found = RunUnprivileged([&] {
        const auto projects = pb::FindProjects(work);
        const bool warned = CountLogged("Skipping '" + (work / "locked").string() + "'") == 1;
        return warned && projects.size() == 1 && projects[0].folder == (work / "game").string() + "/" ? 0 : 1;
    });
    EXPECT_EQ(found, 0);
    fs::permissions(work / "locked", fs::perms::owner_all);
}

TEST_F(ProjectBuilderTest, BuildsWithTwoArgvVectorsInTheProjectFolderAndPacksItsResources) {
    AddProject(kHostileName);
    std::string rest;
    EXPECT_TRUE(Dialogue("1\n\nafter\n", nullptr, &rest));
    EXPECT_EQ(rest, "after\n");  // one line read after the work, no more

    const std::string built = (work / "Built").string();
    const std::vector<CmakeCall> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    const std::vector<std::string> configure = {"-S", ".", "-B", "build/Release", "-DCMAKE_BUILD_TYPE=Release",
                                                "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=" + built,
                                                "-DCMAKE_LIBRARY_OUTPUT_DIRECTORY=" + built};
    EXPECT_EQ(calls[0].args, configure);
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{"--build", "build/Release", "--parallel"}));
    for (const CmakeCall& call : calls) EXPECT_EQ(call.folder, (work / kHostileName).string());
    for (const fs::path& root : {temp.path, tools.path, fs::current_path()})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            EXPECT_NE(entry.path().filename(), "PWNED") << entry.path();

    EXPECT_EQ(CountLogged("Program compiled successfully!"), 1);
    EXPECT_EQ(PackPaths(work / "Built" / "resources.grov"), std::vector<std::string>{"greeting.txt"});
}

TEST_F(ProjectBuilderTest, AFailedBuildShowsThePopupAndEndsWithoutPacking) {
    AddProject("game");
    struct Case {
        const char* name;
        const char* exitCode;  // of the fake cmake; null: no cmake on PATH at all
        size_t calls;
    };
    for (const Case c : {Case{"exits with 2", "2", 1}, Case{"missing", nullptr, 0}}) {
        fs::remove(tools / "calls");
        if (c.exitCode) setenv("FAKE_CMAKE_EXIT", c.exitCode, 1);
        if (!c.exitCode) setenv("PATH", temp.path.c_str(), 1);
        testing::internal::CaptureStderr();
        std::string rest;
        EXPECT_FALSE(Dialogue("1\nleft\n", nullptr, &rest)) << c.name;
        const std::string popup = testing::internal::GetCapturedStderr();
        EXPECT_NE(popup.find("OrvEngine: Program failed to compile.  One thing to check is make sure 'cmake' "
                             "exists.  However the issue is more likely with your project"),
                  std::string::npos)
            << c.name << ": " << popup;
        EXPECT_EQ(rest, "left\n") << c.name;  // ends without waiting for Enter
        EXPECT_EQ(Calls().size(), c.calls) << c.name;
        EXPECT_FALSE(fs::exists(work / "Built")) << c.name;
    }
    EXPECT_EQ(CountLogged("Could not start cmake"), 1);
}

TEST_F(ProjectBuilderTest, PacksAFolderAskingAgainForBadPathsAndNames) {
    Put(work / "assets" / "ui" / "menu.txt");
    std::string prompts;
    EXPECT_TRUE(Dialogue("1\nnope\nassets\na.b\na/b\na \nbundle\n\n", &prompts));
    EXPECT_EQ(Occurrences(prompts, "relativeFolderPath: "), 2);
    EXPECT_EQ(Occurrences(prompts, "name ____(.grov): "), 4);
    EXPECT_EQ(CountLogged("Invalid path, make sure it's relative!"), 1);
    EXPECT_EQ(CountLogged("Invalid file name"), 3);
    EXPECT_EQ(CountLogged("Grov file saved as Built/bundle.grov"), 1);
    EXPECT_EQ(PackPaths(work / "Built" / "bundle.grov"), (std::vector<std::string>{"ui/", "ui/menu.txt"}));
}

TEST_F(ProjectBuilderTest, AFailedPackIsReportedAsAnError) {
    Put(work / "assets" / "a.txt");
    Put(work / "Built");  // a file where the output folder belongs
    EXPECT_FALSE(Dialogue("1\nassets\nbundle\n\n"));
    EXPECT_EQ(CountLogged("Grov file saved"), 0);
    EXPECT_EQ(CountLogged("Grov file not saved"), 1);
}

TEST(ProjectBuilderNames, PackNamesCarryNoExtensionSeparatorOrOuterBlank) {
    for (const char* bad : {"", "a.b", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "a ", " a"})
        EXPECT_FALSE(pb::IsValidFileName(bad)) << bad;
    for (const char* good : {"bundle", "my pack", "level-2_final"}) EXPECT_TRUE(pb::IsValidFileName(good)) << good;
}

TEST_F(ProjectBuilderTest, CopiesSharedLibrariesAndLeavesNoPartialCopyOnAFailedWrite) {
    const fs::path from = work / "from", to = work / "to";
    const std::string big(300 * 1000, 'l');
    Put(from / "libone.so", big);
    Put(from / "libtwo.so", "two");
    for (const char* other : {"libthree.so.1", "readme.txt", "so"}) Put(from / other);
    fs::create_directories(from / "dir.so");
    fs::create_directories(to);

    EXPECT_TRUE(pb::CopyDlls(from.string(), to.string() + "/"));
    std::vector<std::string> copied;
    for (const auto& entry : fs::directory_iterator(to)) copied.push_back(entry.path().filename());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"libone.so", "libtwo.so", "so"}));
    EXPECT_EQ(ReadFile(to / "libone.so"), big);

    // A full disk: the write fails after the file was opened.
    fs::remove_all(to);
    fs::create_directories(to);
    fs::create_symlink("/dev/full", to / "libone.so");
    EXPECT_FALSE(pb::CopyDlls(from.string(), to.string() + "/"));
    EXPECT_EQ(CountLogged("the write failed"), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(to / "libone.so")));
    EXPECT_FALSE(fs::exists(to / "libtwo.so"));  // the copy stopped there
}

TEST_F(ProjectBuilderTest, TheProgramBuildsARealProjectIntoAFolderReadyToShip) {
    // CMake itself takes ';' in a path for a list separator, so the real build gets a plain
    // (if blank-holding) working folder of its own.
    const fs::path projects = temp.path / "my projects";
    fs::create_directories(projects);
    fs::copy(fs::path(ORV_FIXTURES_DIR) / "projectbuilder", projects, fs::copy_options::recursive);
    setenv("PATH", systemPath.c_str(), 1);  // the real cmake
    Put(tools / "input", "1\n\n");
    const fs::path program = fs::path(ORV_BINARY_DIR) / "bin" / "orv-projectbuilder";
    // The shell only redirects standard input; the paths reach it as arguments, not as code.
    const Platform::ProcessResult run =
        Platform::RunProcess({"/bin/sh", "-c", "exec \"$0\" < \"$1\"", program.string(), (tools / "input").string()},
                             projects.string(), true);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.exitCode, 0) << run.output;

    const fs::path built = projects / "Built";
    const Platform::ProcessResult hello = Platform::RunProcess({(built / "hello").string()}, {}, true);
    EXPECT_EQ(hello.exitCode, 0);
    EXPECT_EQ(hello.output, "hello from a built project\n");
    EXPECT_EQ(PackPaths(built / "resources.grov"), std::vector<std::string>{"greeting.txt"});
}

}  // namespace
}  // namespace orv::test
