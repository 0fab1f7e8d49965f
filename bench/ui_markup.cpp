// UI markup parsing: a generated text of 5,000 nested elements (headers, properties with
// values, closing braces) through UI::Parse, against a baseline that only cuts the same text
// into lines, at ':' and ',' and trims the pieces into strings. Compare the times as a ratio
// (ours / baseline); goal <= 2.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/StringUtil.h"
#include "ui/UI.h"

namespace {

constexpr int kElements = 5000;

const std::string& Markup() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kElements; ++i) {
            const bool text = i % 2 == 1;
            out += std::string(text ? "[text: label" : "[panel: box") + std::to_string(i) + "]{\n";
            out += "    pos: " + std::to_string(i % 97) + ".5, -" + std::to_string(i % 13) + "\n";
            out += "    scale: 120, 40\n    anchor: top-left\n";
            out += text ? "    text: Score, lives and time\n    halign: center\n" : "    image: ui/box.png\n";
            if (i % 4 != 0) out += "}\n";  // every fourth element holds the next one
        }
        for (int i = 0; i < kElements; i += 4) out += "}\n";
        return out;
    }();
    return text;
}

void BM_UiMarkupParse(benchmark::State& state) {
    Orv::RegisterMainThread();
    const std::string& text = Markup();
    for (auto _ : state) {
        std::vector<orv::UI::Node> nodes = orv::UI::Parse(text);
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_UiMarkupParse)->Unit(benchmark::kMillisecond);

/// Lines, ':' pieces and ',' pieces, each trimmed into a string.
void BM_SplitAndTrimBaseline(benchmark::State& state) {
    const std::string& text = Markup();
    for (auto _ : state) {
        std::vector<std::string> pieces;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(start, end - start);
            start = end + 1;
            size_t from = 0;
            for (size_t colon = 0; from <= line.size(); from = colon + 1) {
                colon = line.find(':', from);
                if (colon == std::string::npos) colon = line.size();
                const std::string part = line.substr(from, colon - from);
                size_t partFrom = 0;
                for (size_t comma = 0; partFrom <= part.size(); partFrom = comma + 1) {
                    comma = part.find(',', partFrom);
                    if (comma == std::string::npos) comma = part.size();
                    pieces.push_back(orv::StringUtil::Trim(part.substr(partFrom, comma - partFrom)));
                }
            }
        }
        benchmark::DoNotOptimize(pieces.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_SplitAndTrimBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
