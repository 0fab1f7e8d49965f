/*
 * Implements the lap stopwatch and the table addressed by id. Each free function looks its id up
 * in `stopwatches` through Find and forwards to the member; an unknown id only logs an error,
 * while GetStopwatch makes it fatal. Every reading sums the stored nanosecond laps and is refused
 * while a lap is still running.
 */
#include "devtools/Stopwatch.h"

#include <string>

#include "core/Fatal.h"
#include "core/Log.h"

namespace orv::Debug {

namespace {

std::string MissingMessage(uint32_t id) { return "No stopwatch with ID: " + std::to_string(id); }

// The stopwatch `id`, or null after the error.
Stopwatch* Find(uint32_t id) {
    if (id < stopwatches.size()) return &stopwatches[id];
    LogError(MissingMessage(id));
    return nullptr;
}

}  // namespace

void Stopwatch::Start() {
    if (recording) {
        LogError("Stopwatch already recording. (this debug message is going to add a ton of time)");
        return;
    }
    recording = true;
    start = now();
}

void Stopwatch::Stop() {
    // The clock is read before the recording check, so `stop` moves even when no lap is running
    // and nothing is stored.
    stop = now();
    if (!recording) return;
    recording = false;
    laps.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(stop - start).count());
}

void Stopwatch::Reset() {
    laps.clear();
    recording = false;
}

bool Stopwatch::CanRead() const {
    if (!recording) return true;
    LogError("Please stop recording a stopwatch before requesting time. (this debug message is going to add a ton of time)");
    return false;
}

double Stopwatch::SumLaps(double divisor) const {
    if (!CanRead()) return 0.0;
    double sum = 0.0;
    // Each lap is divided before it is added: laps of 1500000 ns and 500000 ns with divisor 1e6
    // give 1.5 + 0.5 = 2.0 milliseconds.
    for (int64_t lap : laps) sum += static_cast<double>(lap) / divisor;
    return sum;
}

double Stopwatch::GetSeconds() const { return SumLaps(1e9); }

double Stopwatch::GetMilliseconds() const { return SumLaps(1e6); }

int64_t Stopwatch::GetNanoseconds() const {
    if (!CanRead()) return 0;
    int64_t sum = 0;
    for (int64_t lap : laps) sum += lap;
    return sum;
}

void CreateStopwatch(uint32_t id) {
    // An existing id keeps its slot but loses its laps and stops recording.
    if (id < stopwatches.size()) {
        stopwatches[id].Reset();
        return;
    }
    // The addition is done in size_t rather than uint32_t. Growing from an empty table to id 3
    // creates four fresh stopwatches, so ids 0 to 2 become valid as well.
    stopwatches.resize(static_cast<size_t>(id) + 1);
}

void StartStopwatch(uint32_t id) {
    if (Stopwatch* watch = Find(id)) watch->Start();
}

void StopStopwatch(uint32_t id) {
    if (Stopwatch* watch = Find(id)) watch->Stop();
}

void PrintStopwatchNanoseconds(uint32_t id) {
    // Unsigned, as printed by the engine's stopwatch tools; laps are never negative.
    if (Stopwatch* watch = Find(id)) Log("ns: " + std::to_string(static_cast<uint64_t>(watch->GetNanoseconds())));
}

void PrintStopwatchMilliseconds(uint32_t id) {
    if (Stopwatch* watch = Find(id)) Log(std::to_string(watch->GetMilliseconds()));
}

void PrintStopwatchSeconds(uint32_t id) {
    if (Stopwatch* watch = Find(id)) Log("s: " + std::to_string(watch->GetSeconds()));
}

Stopwatch& GetStopwatch(uint32_t id) {
    if (id >= stopwatches.size()) FatalError(MissingMessage(id));
    return stopwatches[id];
}

}  // namespace orv::Debug
