// Drives the stream reader with arbitrary bytes and seeks. The input is at once the file the
// reader's window lies over and the program of operations run on it; after every operation the
// reader's position must stay inside the window and every byte read must be the file's byte.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/StreamReader.h"

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

// Quiet and fast: no queued prints with their pause, no console lines per read.
bool Setup() {
    Orv::RegisterMainThread();
    orv::SetWarningsEnabled(false);
    orv::SetErrorsEnabled(false);
    return true;
}

void CheckRead(orv::StreamReader& reader, const std::string& file, uint64_t start, uint8_t count) {
    std::vector<uint8_t> buffer(count);
    uint64_t before = reader.tell();
    uint64_t got = reader.read(buffer.data(), count);
    Check(got <= count);
    Check(reader.tell() == before + got);
    Check(reader.tell() <= reader.size());
    for (uint64_t i = 0; i < got; ++i) Check(buffer[i] == static_cast<uint8_t>(file[start + before + i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Setup();
    (void)ready;
    if (size < 4) return 0;
    // The window: start and length from the first four bytes; either may reach past the file.
    uint64_t start = data[0] | (data[1] << 8);
    uint64_t length = data[2] | (data[3] << 8);
    std::string file(reinterpret_cast<const char*>(data), size);
    orv::StreamReader reader(std::make_unique<std::istringstream>(file), start, length, "fuzz");
    for (size_t i = 4; i + 1 < size; i += 2) {
        uint8_t argument = data[i + 1];
        switch (data[i] % 4) {
            case 0:
                CheckRead(reader, file, start, argument);
                break;
            case 1:
                reader.seek(argument * 4u);
                Check(reader.tell() == (reader.IsOpen() ? std::min<uint64_t>(argument * 4u, reader.size()) : 0));
                break;
            case 2:
                if (argument == 0) reader.close();
                break;
            default: {
                orv::StreamReader other;
                other = std::move(reader);
                reader = std::move(other);
                break;
            }
        }
    }
    return 0;
}
