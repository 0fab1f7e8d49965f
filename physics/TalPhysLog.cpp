/*
 * Adds a level prefix to each log line and hands it to that level's registered sink, or prints it
 * to standard output with a newline when that sink is null.
 */
#include "physics/TalPhysLog.h"

#include <cstdio>

namespace talPhys {

namespace {
LogSink infoSink = nullptr;
LogSink errorSink = nullptr;

void Send(LogSink sink, const std::string& line) {
    if (sink != nullptr) {
        sink(line);
        return;
    }
    std::fputs((line + "\n").c_str(), stdout);
}
}  // namespace

void SetLogCallbacks(LogSink info, LogSink error) {
    infoSink = info;
    errorSink = error;
}

void Log(const std::string& text) { Send(infoSink, "[TalPhys]: " + text); }

void LogError(const std::string& text) { Send(errorSink, "[TalPhys ERROR]: " + text); }

}  // namespace talPhys
