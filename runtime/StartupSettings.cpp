/*
 * Turns config.ini keys into start-up choices: the main window's size and mode, and the splash
 * style. It also raises the process's open-file soft limit. Each function reads or sets its own
 * value and keeps no state between calls.
 */
#include "runtime/StartupSettings.h"

#include <sys/resource.h>

#include <algorithm>

#include "core/Config.h"

namespace EngineMain {

MainWindowSettings ReadMainWindowSettings() {
    MainWindowSettings settings;
    settings.width = Config::GetInt("windowRes_X", 10, 100000, 1920);
    settings.height = Config::GetInt("windowRes_Y", 10, 100000, 1080);
    settings.fullscreen = Config::GetInt("fullscreen", 0, 1, 0) == 1;
    return settings;
}

uint8_t ChooseSplashStyle(uint8_t requested) {
    // Indexed by the key's value; the numbering of the key predates the styles' numbering.
    constexpr uint8_t kStyleOfKey[] = {0, 3, 2, 4, 1};
    const int key = Config::GetInt("splashScreen", -1, 4, -1);
    // Config::GetInt clamps the key to -1..4, so the table index always stays in range; key 1
    // gives style 3, and key 4 gives style 1.
    return key < 0 ? requested : kStyleOfKey[key];
}

uint64_t RaiseOpenFileLimit(uint64_t minimum) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < minimum) {
        rlim_t wanted = static_cast<rlim_t>(minimum);
        if (limit.rlim_max != RLIM_INFINITY) wanted = std::min(wanted, limit.rlim_max);
        limit.rlim_cur = wanted;
        setrlimit(RLIMIT_NOFILE, &limit);
        // Reading the limit again makes the return value the limit actually in force, even when
        // setrlimit does not apply the change.
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

}  // namespace EngineMain
