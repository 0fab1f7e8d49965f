/*
 * Answers the engine core's platform questions from the environment and the file system.
 * IsHeadless and IsWindowThread read the environment and engine state at each call.
 * FloatingSuspension reaches the main window only through the hooks SetFloatingHooks installs. The
 * launch folder is a file-level string that KeepLaunchFolder fills once.
 */
#include "core/platform/Platform.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/EngineState.h"

namespace Platform {

namespace {
FloatingHooks floatingHooks;
std::string launchFolder;  // empty: not recorded

std::string WorkingFolder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

bool EnvSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}
}  // namespace

void EarlyInit() {}

bool IsHeadless() {
    const char* headless = std::getenv("ORV_HEADLESS");
    if (headless != nullptr && std::strcmp(headless, "1") == 0) return true;
    // ORV_HEADLESS can only force headless; any other value, such as "0", falls through to the CI
    // and DISPLAY checks.
    return EnvSet("CI") || !EnvSet("DISPLAY");
}

bool IsWindowThread() { return orv::EngineStatus::IsPreInit() || Orv::IsMainThread(); }

void SetFloatingHooks(FloatingHooks hooks) { floatingHooks = std::move(hooks); }

FloatingSuspension::FloatingSuspension() {
    if (!floatingHooks.isFloating || !floatingHooks.setFloating) return;
    // A window that was not floating is left alone and restore stays false, so the destructor
    // never sets floating on it.
    if (!floatingHooks.isFloating()) return;
    floatingHooks.setFloating(false);
    restore = true;
}

FloatingSuspension::~FloatingSuspension() {
    // setFloating is checked again because the hooks may be removed while the suspension is alive.
    if (restore && floatingHooks.setFloating) floatingHooks.setFloating(true);
}

std::string ExecutableFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.empty()) return {};
    return exe.parent_path().string();
}

void KeepLaunchFolder() {
    // When the working folder cannot be read it stays empty, so a later call tries again.
    if (launchFolder.empty()) launchFolder = WorkingFolder();
}

void SetLaunchFolder(std::string folder) { launchFolder = std::move(folder); }

std::string LaunchFolder() { return launchFolder.empty() ? WorkingFolder() : launchFolder; }

}  // namespace Platform
