// The project builder's answers typed on standard input: every line goes through the menu's
// number reader, checked against strtol, and through the pack-name check.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devtools/ProjectBuilder.h"

namespace {

/// What the menu must read: after blanks, an optional sign directly followed by digits, as
/// strtol reads them; nothing otherwise or outside int.
std::optional<int> Expected(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return std::nullopt;
    const char* first = line.c_str() + start;
    const char* digits = (*first == '+' || *first == '-') ? first + 1 : first;
    if (*digits < '0' || *digits > '9') return std::nullopt;
    errno = 0;
    const long value = std::strtol(first, nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t begin = 0;
    while (begin <= input.size()) {
        size_t end = input.find('\n', begin);
        if (end == std::string::npos) end = input.size();
        const std::string line = input.substr(begin, end - begin);
        if (orv::ProjectBuilder::ParseLeadingInteger(line) != Expected(line)) std::abort();
        if (orv::ProjectBuilder::IsValidFileName(line) && line.find_first_of("/.") != std::string::npos) std::abort();
        begin = end + 1;
    }
    return 0;
}
