#include "runtime/ControllerMapping.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "resources/Resources.h"
#include "runtime/Gamepad.h"

namespace orv {

namespace {

constexpr std::string_view kBlanks = " \t\n\r\f\v";

bool IsBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }

/// An entry read the way a standard stream reads an int: leading blanks skipped, an optional
/// sign, at least one digit, anything after the number ignored. Nothing for text that is no
/// number or a number outside int's range.
std::optional<int> ReadEntry(std::string_view entry) {
    size_t at = 0;
    while (at < entry.size() && IsBlank(entry[at])) ++at;
    bool negative = false;
    if (at < entry.size() && (entry[at] == '+' || entry[at] == '-')) negative = entry[at++] == '-';
    const size_t digitsStart = at;
    int64_t value = 0;
    for (; at < entry.size() && entry[at] >= '0' && entry[at] <= '9'; ++at) {
        value = value * 10 + (entry[at] - '0');
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (at == digitsStart) return std::nullopt;
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<int>(value);
}

/// Reads one comma-separated list (the text between its brackets) into `map`, which holds
/// `identity` beforehand: entry i for raw index i below `count`, a value below `valueCount`;
/// empty entries are skipped. Returns false when any index keeps the identity because its entry
/// was bad, out of range or missing.
template <size_t N>
bool ReadList(std::string_view list, int count, int valueCount, const std::array<uint8_t, N>& identity,
              std::array<uint8_t, N>& map, const char* kind) {
    map = identity;
    count = std::min(count, static_cast<int>(N));
    bool complete = true;
    int index = 0;
    size_t position = 0;
    while (index < count && position < list.size()) {
        size_t end = list.find(',', position);
        if (end == std::string_view::npos) end = list.size();
        if (end == position) {  // two commas in a row
            position = end + 1;
            continue;
        }
        const std::optional<int> value = ReadEntry(list.substr(position, end - position));
        if (!value) {
            LogWarning(std::string("bad ") + kind + " mapping read at index " + std::to_string(index));
            complete = false;
        } else if (*value < 0 || *value >= valueCount) {
            LogWarning(std::string(kind) + " mapping " + std::to_string(*value) + " at index " + std::to_string(index) +
                       " is not in 0.." + std::to_string(valueCount - 1));
            complete = false;
        } else {
            map[index] = static_cast<uint8_t>(*value);
        }
        position = end + 1;
        ++index;
    }
    if (index < count) {
        LogWarning(std::string("not enough ") + kind + " mappings");
        complete = false;
    }
    return complete;
}

}  // namespace

std::string_view ControllerLineName(std::string_view line) {
    std::string_view name = line.substr(0, line.find('['));
    const size_t first = name.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    name = name.substr(first, name.find_last_not_of(kBlanks) - first + 1);
    if (!name.empty() && name.front() == '"') name.remove_prefix(1);
    if (!name.empty() && name.back() == '"') name.remove_suffix(1);
    return name;
}

MappingLookup FindControllerMapping(std::string_view text, std::string_view deviceName, int buttonCount,
                                    int axisCount, RawButtonMap& buttonMap, RawAxisMap& axisMap) {
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (ControllerLineName(line) != deviceName) continue;

        const size_t buttonsOpen = line.find('[');
        const size_t buttonsClose = line.find(']', buttonsOpen == std::string_view::npos ? line.size() : buttonsOpen);
        const size_t axesOpen = line.find('[', buttonsClose == std::string_view::npos ? line.size() : buttonsClose);
        const size_t axesClose = line.find(']', axesOpen == std::string_view::npos ? line.size() : axesOpen);
        if (axesClose == std::string_view::npos) {
            LogError("controller entry invalid.");
            return MappingLookup::Invalid;
        }
        const bool buttonsComplete = ReadList(line.substr(buttonsOpen + 1, buttonsClose - buttonsOpen - 1), buttonCount,
                                              Gamepad::kButtonCount, Gamepad::kIdentityButtonMap, buttonMap, "button");
        const bool axesComplete = ReadList(line.substr(axesOpen + 1, axesClose - axesOpen - 1), axisCount,
                                           Gamepad::kAxisCount, Gamepad::kIdentityAxisMap, axisMap, "axis");
        if (!buttonsComplete || !axesComplete) LogWarning("[Controller config suboptimal]");
        return MappingLookup::Found;
    }
    return MappingLookup::NotFound;
}

}  // namespace orv

namespace Input {

namespace {

/// At most `limit` bytes from the start of a file; empty when it cannot be read.
std::string ReadFileStart(const std::filesystem::path& path, uintmax_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(limit), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in ? text.size() : in.gcount()));
    return text;
}

std::string ReadPackedControllers() {
    const std::vector<uint8_t> bytes = orv::Resources::LoadBytes(kBuiltInControllersPath);
    return std::string(bytes.begin(), bytes.end());
}

ControllerTextReader builtInReader = ReadPackedControllers;

}  // namespace

void SetBuiltInControllerReader(ControllerTextReader reader) {
    builtInReader = reader ? reader : ReadPackedControllers;
}

std::string ReadBuiltInControllers() { return builtInReader(); }

std::string ReadLocalControllers() {
    const std::filesystem::path path = std::filesystem::path(Orv::GetDataFolder()) / "controllers.txt";
    std::error_code error;
    // A folder, device or pipe of that name is no mapping file (and a pipe would block).
    if (!std::filesystem::is_regular_file(path, error)) return {};
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {};
    if (size >= kLocalControllersLimit) {
        LogWarning("controllers.txt in the data folder is " + std::to_string(size) + " bytes; files of " +
                   std::to_string(kLocalControllersLimit) + " bytes or more are ignored.");
        return {};
    }
    // Read no more than was measured, should the file grow meanwhile.
    return ReadFileStart(path, size);
}

bool LoadControllerMapping(orv::Gamepad& gamepad, const std::string& name) {
    const std::string text = ReadLocalControllers() + "\n" + ReadBuiltInControllers();
    return orv::FindControllerMapping(text, name, gamepad.buttonCount, gamepad.axisCount, gamepad.buttonMap,
                                      gamepad.axisMap) == orv::MappingLookup::Found;
}

}  // namespace Input
