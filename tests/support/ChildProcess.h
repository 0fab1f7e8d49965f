#pragma once
// Runs code of a test program in a fresh process of its own, started from a chosen folder. For
// tests of whole program runs: the engine makes its executable's folder the working folder and
// ends the process itself (exit codes, crash logs), which a test cannot do in its own process.
#include <filesystem>
#include <optional>
#include <string>

namespace orv::test {

/// What a child runs instead of the tests: gets the argument given to RunChild, returns the
/// process's exit code.
using ChildEntry = int (*)(const std::string& argument);

/// Registers `entry` under `name`. Call from a static initialiser; returns true.
bool RegisterChildEntry(const char* name, ChildEntry entry);

/// For the test programs' main: when the command line asks for a child entry, runs it and
/// returns its exit code; otherwise nullopt.
std::optional<int> RunChildEntryIfAsked(int argc, char** argv);

/// The end of a child process.
struct ChildResult {
    int exitCode = -1;  ///< exit status, or -1 when the child did not exit normally (a signal)
    std::string out;    ///< everything it wrote to standard output
    std::string err;    ///< everything it wrote to standard error
};

/// Starts this test program again as `folder`/<its name> (a hard link, or a copy where a link
/// is impossible), so `folder` is the folder of the child's executable, runs the child entry
/// `name` with `argument` there and waits for it. The environment is inherited.
ChildResult RunChild(const std::filesystem::path& folder, const char* name, const std::string& argument);

/// A fresh folder under the build tree (the same file system as the test programs, so
/// RunChild can link them), removed with its content when the object goes away.
class BuildTreeFolder {
public:
    BuildTreeFolder();
    ~BuildTreeFolder();
    BuildTreeFolder(const BuildTreeFolder&) = delete;
    BuildTreeFolder& operator=(const BuildTreeFolder&) = delete;

    /// `name` inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    std::filesystem::path path;
};

}  // namespace orv::test
