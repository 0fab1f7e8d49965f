/*
 * Runs a program directly through posix_spawnp, with no shell, and waits for it to end. Spawn file
 * actions set the working folder and, when output is captured, point standard output at a
 * close-on-exec pipe. The parent closes its write end, reads until end of file and only then reaps
 * the child. The wait status is folded into a single exit code.
 */
#include "core/platform/Process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace Platform {

namespace {

// Owns the spawn file actions so every exit path destroys them.
struct FileActions {
    posix_spawn_file_actions_t actions;
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
};

// Leaves the descriptor at -1, so a second close, or closing a pipe end that was never created,
// does nothing.
void CloseQuietly(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

void ReadAll(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        // A return of zero is end of file, which arrives once every write end is closed; any error
        // other than an interrupted call ends the read and keeps what has arrived.
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return;
        }
    }
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The signal number is added to 128, so a child killed by signal 9 reports 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder, bool captureOutput) {
    ProcessResult result;
    if (argv.empty() || argv[0].empty()) {
        result.error = "no program given";
        return result;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    FileActions actions;
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions.actions, workingFolder.c_str());

    int pipeFds[2] = {-1, -1};
    if (captureOutput) {
        // Close-on-exec keeps the pipe out of this and every other child; the child gets its
        // write end as standard output through dup2, which clears that flag on the copy.
        if (pipe2(pipeFds, O_CLOEXEC) != 0) {
            result.error = std::string("cannot create a pipe: ") + std::strerror(errno);
            return result;
        }
        posix_spawn_file_actions_adddup2(&actions.actions, pipeFds[1], STDOUT_FILENO);
    }

    pid_t pid = 0;
    int spawnError = posix_spawnp(&pid, args[0], &actions.actions, nullptr, args.data(), environ);
    // The write end is closed in the parent first, on failure too, because the read below would
    // never see end of file while it stays open.
    CloseQuietly(pipeFds[1]);
    if (spawnError != 0) {
        CloseQuietly(pipeFds[0]);
        result.error = std::strerror(spawnError);
        return result;
    }
    result.started = true;
    if (captureOutput) {
        // Draining before waiting means a child that fills the pipe is not left blocked while the
        // parent waits for it.
        ReadAll(pipeFds[0], result.output);
        CloseQuietly(pipeFds[0]);
    }
    result.exitCode = WaitForExit(pid);
    return result;
}

}  // namespace Platform
