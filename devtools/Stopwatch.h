#pragma once
// Wall-clock time measured in laps: each Start/Stop pair adds one lap and a reading is the sum of
// all laps so far. The main loop times each frame's rendering with one; a table of stopwatches
// addressed by id lets any code time things without holding a stopwatch. Main thread only.
#include <chrono>
#include <cstdint>
#include <vector>

namespace orv::Debug {

class Stopwatch {
public:
    using Clock = std::chrono::steady_clock;
    /// The time source of every stopwatch: the monotonic clock unless a test scripts it.
    static inline Clock::time_point (*now)() = &Clock::now;

    /// Begins a lap. While already recording: logs an error and keeps the running lap's start.
    void Start();
    /// Reads the clock into `stop`, then, while recording, ends the lap and stores it.
    void Stop();
    /// Drops every lap and stops recording; the two time points stay.
    void Reset();
    /// Sum of the laps in seconds, milliseconds or nanoseconds. While recording: an error and 0.
    double GetSeconds() const;
    double GetMilliseconds() const;
    int64_t GetNanoseconds() const;

    Clock::time_point start{};
    Clock::time_point stop{};
    bool recording = false;
    std::vector<int64_t> laps;  ///< nanoseconds per completed lap, oldest first

private:
    // False (after the error) while recording: readings are refused then.
    bool CanRead() const;
    // Sum of (lap as double) / divisor in lap order, 0 while recording.
    double SumLaps(double divisor) const;
};

/// The stopwatch table; a stopwatch's id is its index. Only grows.
inline std::vector<Stopwatch> stopwatches;

/// Resets stopwatch `id` when it exists, otherwise grows the table to id + 1 fresh entries.
void CreateStopwatch(uint32_t id);
/// Start / Stop of stopwatch `id`; an unknown id logs "No stopwatch with ID: <id>".
void StartStopwatch(uint32_t id);
void StopStopwatch(uint32_t id);
/// Print "ns: <n>", "<ms>" (six decimals) or "s: <s>" (six decimals); an unknown id logs the
/// error instead.
void PrintStopwatchNanoseconds(uint32_t id);
void PrintStopwatchMilliseconds(uint32_t id);
void PrintStopwatchSeconds(uint32_t id);
/// Stopwatch `id`; an unknown id is fatal.
Stopwatch& GetStopwatch(uint32_t id);

}  // namespace orv::Debug
