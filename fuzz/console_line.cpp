// Console input lines (typed, or read from standard input in terminal mode): arbitrary bytes as
// lines run against a registry whose commands read every argument as each typed value.
#include <cstdint>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "devtools/CommandConsole.h"

namespace {

void ReadEveryType(std::vector<std::string>& args) {
    namespace c = orv::commands;
    for (size_t i = 0; i <= args.size() && i < 256; ++i) {
        const auto index = static_cast<uint8_t>(i);
        c::Args::Get<int64_t>(args, index, 0);
        c::Args::Get<int>(args, index, 0);
        c::Args::Get<unsigned int>(args, index, 0u);
        c::Args::Get<float>(args, index, 0.0f);
        c::Args::Get<double>(args, index, 0.0);
        c::Args::Get<bool>(args, index, false);
    }
    orv::CommandConsole::RequireArgs(args, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace Console = orv::CommandConsole;
    static const bool ready = [] {
        Orv::RegisterMainThread();
        return true;
    }();
    (void)ready;
    Console::ResetForTests();
    // The first line is also a usage text, so registration sees the same bytes.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t firstEnd = text.find('\n');
    Console::AddCommand(text.substr(0, firstEnd), &ReadEveryType, "");
    Console::AddCommand("read <a> <b>", &ReadEveryType, "");
    Console::AddCommand("read <a>", &ReadEveryType, "ctx");
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        Console::InputLine() = text.substr(start, end - start);
        Console::SubmitInputLine();
        Console::BrowseHistory(true, false);
        start = end + 1;
    }
    return 0;
}
