#include "core/DebugLog.h"

#include <cstdio>
#include <stdexcept>

#include "core/Fatal.h"
#include "core/Log.h"

namespace orv::Debug {

bool optionalCrashes = false;

void Log(const std::string& text) { ::Log(text); }
void Success(const std::string& text) { ::LogSuccess(text); }
void Warning(const std::string& text) { ::LogWarning(text); }
void Error(const std::string& text) { ::LogError(text); }
void Crash(const std::string& text) { ::FatalError(text); }
void OptionalCrash(const std::string& text) { PrintOptionalCrash(text); }

void PrintOptionalCrash(const std::string& text) {
    const char* hint = optionalCrashes
                           ? " [set 'Debug::optionalCrashes = false' to stop this message from causing a crash!]"
                           : " [set 'Debug::optionalCrashes = true' to cause this to crash and show you where the "
                             "problem occurs!]";
    PrintTimestamp();
    std::string line = "\x1b[31m" + text + hint + "\x1b[0m\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    CommandConsole::AppendLog(std::string(PrintLevelConsoleTag(PrintLevel_Error)) + text + "<c(1, 1, 1)>");
    // A std::exception (not a bare string) so the entry's guard catches it and writes the
    // crash log; a string would bypass the guard and end the process with no report.
    if (optionalCrashes) throw std::runtime_error(text);
}

}  // namespace orv::Debug
