// Replays fuzz inputs without libFuzzer: every file named on the command line, or found in a
// folder named there, is fed once to LLVMFuzzerTestOneInput. Used by ctest to check that no
// corpus file (seeds and former crashes) crashes, hangs or trips a sanitizer. Like libFuzzer it
// calls LLVMFuzzerInitialize first, which silences standard output, so it reports on standard
// error.
//
// It also holds the targets to what fuzzing needs of them, failing the replay otherwise:
// - nothing waits in the log's print queue afterwards. A line logged before the main thread is
//   registered is queued for a main loop that never runs while fuzzing, after a 10 ms pause, so
//   a target that logs without orv::fuzz::QuietEngineOnce runs a hundred times slower and its
//   memory grows with every input.
// - nothing is left in the temporary folder once the process has ended (scratch files are
//   removed, at the latest by a static object's destructor). The replay gives the process a
//   private temporary folder (TMPDIR) and looks into it after the static objects are gone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "core/Log.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

int RunFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

/// The private temporary folder. Constructed before main, so destroyed after the exit check.
fs::path privateTemp;

/// Exit check: fails the process when something is left in the private temporary folder, which
/// it then removes. Registered before the first input, so it runs after the destructors of the
/// static objects the target makes while running inputs (function-local statics).
void CheckNothingLeftBehind() {
    std::error_code error;
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(privateTemp, error))
        left.push_back(entry.path().filename().string());
    fs::remove_all(privateTemp, error);
    if (left.empty()) return;
    std::sort(left.begin(), left.end());
    for (const std::string& name : left) std::fprintf(stderr, "left in the temporary folder: %s\n", name.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

/// Points TMPDIR at a new folder under the current temporary folder and arranges the exit check.
bool UsePrivateTemp() {
    std::string pattern = (fs::temp_directory_path() / "orv-fuzz-replay-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("cannot make a temporary folder");
        return false;
    }
    privateTemp = pattern;
    setenv("TMPDIR", pattern.c_str(), 1);
    std::atexit(&CheckNothingLeftBehind);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    LLVMFuzzerInitialize(&argc, &argv);
    if (!UsePrivateTemp()) return 1;
    int failures = 0, count = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        std::vector<fs::path> files;
        if (fs::is_directory(arg)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(arg);
        }
        for (const auto& f : files) {
            failures += RunFile(f);
            ++count;
        }
    }
    std::fprintf(stderr, "replayed %d inputs\n", count);
    if (count == 0) {
        std::fprintf(stderr, "no corpus inputs found\n");
        return 1;
    }
    if (const size_t queued = orv::PrintQueueSize(); queued != 0) {
        std::fprintf(stderr, "%zu log lines wait in the print queue: the target logs before registering the main "
                     "thread (call orv::fuzz::QuietEngineOnce)\n", queued);
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
