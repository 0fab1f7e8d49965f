// The builder's work outside the dialogue: running CMake on a project and copying shared
// libraries.
#include <algorithm>
#include <fstream>

#include "core/ErrorPopup.h"
#include "core/Log.h"
#include "core/platform/Process.h"
#include "devtools/ProjectBuilder.h"

namespace fs = std::filesystem;

namespace orv::ProjectBuilder {

namespace {

/// The build program, looked up on PATH; the failure popup names it.
constexpr const char* kBuildProgram = "cmake";

/// Runs one build step in the project's folder; true when it started and exited with 0.
bool RunStep(const std::vector<std::string>& argv, const std::string& folder) {
    const Platform::ProcessResult result = Platform::RunProcess(argv, folder);
    if (!result.started) LogError(std::string("Could not start ") + kBuildProgram + ": " + result.error);
    return result.started && result.exitCode == 0;
}

/// Copies `source` to `destination` whole, or logs why not and leaves no partial copy.
bool CopyFile(const fs::path& source, const fs::path& destination) {
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        LogError("Failed to open file '" + source.string() + "'.");
        return false;
    }
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) {
        LogError("Failed to open file '" + destination.string() + "'.");
        return false;
    }
    char buffer[64 * 1024];
    while (in && out) {
        in.read(buffer, sizeof buffer);
        out.write(buffer, in.gcount());
    }
    const bool readWhole = in.eof() && !in.bad();
    out.close();  // flushes: a full disk shows here at the latest
    if (readWhole && out) return true;
    LogError("Failed to copy '" + source.string() + "' to '" + destination.string() + "': the " +
             (out ? "read" : "write") + " failed.");
    std::error_code error;
    fs::remove(destination, error);
    return false;
}

/// Whether the name's extension (the text after its last '.', the whole name when it has
/// none) is exactly "so".
bool IsSharedLibrary(const std::string& name) {
    const size_t dot = name.rfind('.');
    return name.substr(dot == std::string::npos ? 0 : dot + 1) == "so";
}

}  // namespace

int BuildSolution(const std::string& folder, const std::string& solution) {
    Log("Compiling scripts...");
    std::error_code error;
    const std::string built = (fs::current_path(error) / "Built").string();
    const std::vector<std::string> configure = {
        kBuildProgram, "-S", ".", "-B", "build/Release", "-DCMAKE_BUILD_TYPE=Release",
        "-DCMAKE_RUNTIME_OUTPUT_DIRECTORY=" + built, "-DCMAKE_LIBRARY_OUTPUT_DIRECTORY=" + built};
    const std::vector<std::string> build = {kBuildProgram, "--build", "build/Release", "--parallel"};
    if (!error && RunStep(configure, folder) && RunStep(build, folder)) {
        LogSuccess("Program compiled successfully!");
        return 1;
    }
    Debug::ErrorPopup(std::string("Program failed to compile.  One thing to check is make sure '") + kBuildProgram +
                          "' exists.  However the issue is more likely with your project",
                      "OrvEngine");
    return 0;
}

bool CopyDlls(const std::string& sourceFolder, const std::string& destinationPrefix) {
    std::vector<fs::path> libraries;
    std::error_code error;
    fs::directory_iterator it(sourceFolder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code typeError;
        if (it->is_regular_file(typeError) && IsSharedLibrary(it->path().filename().string()))
            libraries.push_back(it->path());
    }
    if (error) {
        LogError("Failed to list '" + sourceFolder + "': " + error.message());
        return false;
    }
    std::sort(libraries.begin(), libraries.end());
    for (const fs::path& library : libraries) {
        if (!CopyFile(library, destinationPrefix + library.filename().string())) return false;
    }
    return true;
}

}  // namespace orv::ProjectBuilder
