#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orv::test {

/// A fresh folder under the system's temporary folder, removed with everything in it when the
/// object goes away. With `enter` set it is also the working folder meanwhile.
class TempFolder {
public:
    explicit TempFolder(bool enter = false) {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path = std::filesystem::canonical(pattern);
        if (enter) {
            previous = std::filesystem::current_path();
            std::filesystem::current_path(path);
        }
    }
    ~TempFolder() {
        std::error_code error;
        if (!previous.empty()) std::filesystem::current_path(previous, error);
        std::filesystem::remove_all(path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    /// `name` inside the folder.
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

    std::filesystem::path path;

private:
    std::filesystem::path previous;
};

/// The whole content of a file, or "" when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// Writes `text` to `path`, replacing it.
inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace orv::test
