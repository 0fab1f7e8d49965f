/*
 * Lets a test program run one of its own functions in a fresh process. Entries are registered by
 * name in a map, and the program's main asks RunChildEntryIfAsked first. That call runs the entry
 * named after "--orv-child=" in argv[1] and passes argv[2] to it. RunChild places the executable
 * in the given folder, then forks and sends the child's standard output and error to files there.
 * It then executes the program with that flag, waits for it, and returns the exit code and both
 * files' text. BuildTreeFolder supplies such a folder and deletes it when destroyed.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace orv::test {

namespace {

constexpr const char* kChildFlag = "--orv-child=";

// A function-local static is built on first use, so entries registered from other files' static
// initialisers work whatever order those files start in.
std::map<std::string, ChildEntry>& Entries() {
    static std::map<std::string, ChildEntry> entries;
    return entries;
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child's executable inside `folder`: a hard link to this program, or a copy.
std::filesystem::path PlaceProgram(const std::filesystem::path& folder) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path placed = folder / self.filename();
    // Repeated RunChild calls in one folder reuse the program placed there before.
    if (std::filesystem::exists(placed)) return placed;  // an earlier child in this folder
    std::error_code error;
    std::filesystem::create_hard_link(self, placed, error);
    // A hard link fails across file systems; the copy is the fallback, and it throws if it fails
    // too.
    if (error) std::filesystem::copy_file(self, placed);
    return placed;
}

void RedirectOrDie(const std::filesystem::path& path, int fd) {
    // O_TRUNC drops an earlier child's output. O_CLOEXEC applies only to `file`, not to the dup2
    // copy, so the standard streams survive execv.
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0 || ::dup2(file, fd) < 0) _exit(127);
}

}  // namespace

bool RegisterChildEntry(const char* name, ChildEntry entry) {
    Entries()[name] = entry;
    return true;
}

std::optional<int> RunChildEntryIfAsked(int argc, char** argv) {
    // Without the flag, nullopt lets main run the tests as usual.
    if (argc < 2 || std::strncmp(argv[1], kChildFlag, std::strlen(kChildFlag)) != 0) return std::nullopt;
    const auto entry = Entries().find(argv[1] + std::strlen(kChildFlag));
    if (entry == Entries().end()) return 127;
    // A missing argument reaches the entry as an empty string.
    return entry->second(argc > 2 ? argv[2] : "");
}

ChildResult RunChild(const std::filesystem::path& folder, const char* name, const std::string& argument) {
    const std::filesystem::path program = PlaceProgram(folder);
    const std::filesystem::path outPath = folder / "child.stdout";
    const std::filesystem::path errPath = folder / "child.stderr";
    const std::string flag = std::string(kChildFlag) + name;

    const pid_t pid = ::fork();
    if (pid == 0) {
        RedirectOrDie(outPath, STDOUT_FILENO);
        RedirectOrDie(errPath, STDERR_FILENO);
        // The child starts elsewhere; the engine moves it to its executable's folder itself.
        char* const args[] = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()),
                              const_cast<char*>(argument.c_str()), nullptr};
        ::execv(program.c_str(), args);
        // _exit skips the parent's atexit handlers and static destructors in the forked copy.
        _exit(127);
    }
    ChildResult result;
    int status = 0;
    // exitCode stays -1 when the fork or the wait fails, or a signal ended the child.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    result.out = ReadAll(outPath);
    result.err = ReadAll(errPath);
    return result;
}

BuildTreeFolder::BuildTreeFolder() {
    const std::filesystem::path base = std::filesystem::path(ORV_BINARY_DIR) / "test-work";
    std::filesystem::create_directories(base);
    std::string pattern = (base / "child-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so the string must be writable.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path = std::filesystem::canonical(pattern);
}

BuildTreeFolder::~BuildTreeFolder() {
    std::error_code error;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path, error);
}

}  // namespace orv::test
