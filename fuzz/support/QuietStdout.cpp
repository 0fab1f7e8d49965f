// Sends the readers' standard output to /dev/null before the first input. The readers print a
// notice for every input they refuse; at fuzzing rates that is gigabytes of text that slows the
// run and buries libFuzzer's status lines. Standard error keeps libFuzzer's status and the
// sanitizers' reports. libFuzzer calls LLVMFuzzerInitialize itself; the replay driver calls it
// too, so a replayed input behaves as it did while fuzzing.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    std::fflush(stdout);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    return 0;
}
