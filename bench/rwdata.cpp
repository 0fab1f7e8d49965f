// Reading a room geometry file of 300 x 200 tiles: the reader against a baseline that only
// splits the lines and cells and converts every number with std::from_chars. The reader does
// more (tile-line search, flags, cameras, notices), so the goal is a ratio of at most 2.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <string_view>

#include <unistd.h>
#include <fcntl.h>

#include "apps/roomviewer/rwdata/Room.h"

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// A geometry file with a realistic mix of cells: empty air, solid, slopes, poles, shortcuts.
const std::string& GeometryText() {
    static const std::string text = [] {
        std::string t = "BENCH_A01\n" + std::to_string(kWidth) + "*" + std::to_string(kHeight) +
                        "|120|0\n-0.35*0.8|0|0\n-220,4|980,4|2180,4|\n";
        t += "0|0|0|0|0|0|0|0|\n";  // a line of the editor's extra data that is not the tile line
        static const char* kCells[] = {"0", "1", "1", "1", "0", "2", "3", "0,1", "0,2", "1,3", "4,3", "0,1,2", "1,4", "0,5"};
        std::mt19937 random(12345);
        std::uniform_int_distribution<size_t> pick(0, std::size(kCells) - 1);
        for (int i = 0; i < kWidth * kHeight; ++i) {
            t += kCells[pick(random)];
            t += '|';
        }
        t += "\n";
        return t;
    }();
    return text;
}

void ReadGeometry(benchmark::State& state) {
    const std::string& text = GeometryText();
    for (auto _ : state) {
        vrn::Room room;
        room.name = "BENCH_A01";
        benchmark::DoNotOptimize(room.ParseGeometry(text));
        benchmark::DoNotOptimize(room.geometry.tiles.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadGeometry)->Unit(benchmark::kMicrosecond);

// The least any reader must do: find every line, split cells and values, convert each number.
void BaselineSplitFromChars(benchmark::State& state) {
    const std::string& text = GeometryText();
    for (auto _ : state) {
        int64_t sum = 0;
        size_t lineStart = 0;
        while (lineStart < text.size()) {
            size_t lineEnd = text.find('\n', lineStart);
            if (lineEnd == std::string::npos) lineEnd = text.size();
            const char* p = text.data() + lineStart;
            const char* end = text.data() + lineEnd;
            while (p < end) {
                int value = 0;
                auto [next, ec] = std::from_chars(p, end, value);
                sum += value;
                p = next + 1;  // past the number's '|', ',' or '*'
                if (ec != std::errc()) p = next + 1;
            }
            lineStart = lineEnd + 1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BaselineSplitFromChars)->Unit(benchmark::kMicrosecond);

}  // namespace

// The reader prints a line or two to standard output per file; those go to /dev/null so the
// report, written to standard error, stays readable.
int main(int argc, char** argv) {
    std::fflush(stdout);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
