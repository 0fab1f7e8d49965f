#include "devtools/ProjectBuilder.h"

#include <algorithm>
#include <charconv>

#include "core/Log.h"
#include "resources/GrovPack.h"

namespace fs = std::filesystem;

namespace orv::ProjectBuilder {

namespace {

constexpr const char* kProjectFile = "CMakeLists.txt";

/// Writes `prompt` and reads the answer into `line`. False when input has ended or failed:
/// asking again could then never be answered (a CI run would spin forever).
bool Ask(std::istream& in, std::ostream& out, const char* prompt, std::string& line) {
    out << prompt << std::flush;
    if (!std::getline(in, line)) {
        LogWarning("Input ended; the project builder stops.");
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

/// The names of the entries of `folder` accepted by `keep`, sorted (a listing's own order is
/// arbitrary on Linux). Nothing, after a warning, when the folder cannot be listed whole.
template <class Keep>
std::vector<std::string> ListFolder(const fs::path& folder, Keep keep) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (keep(*it)) names.push_back(it->path().filename().string());
    }
    if (error) {
        LogWarning("Skipping '" + folder.string() + "': " + error.message());
        return {};
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsFolder(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.is_directory(error);
}

/// A project file is a regular file (a link to one counts), never a folder of that name.
bool IsProjectFile(const fs::directory_entry& entry) {
    std::error_code error;
    return entry.path().filename() == kProjectFile && entry.is_regular_file(error);
}

/// "[<number>] <text>": one entry of the menu.
std::string MenuLine(size_t number, const std::string& text) {
    std::string line = "[";
    line += std::to_string(number);
    line += "] ";
    line += text;
    return line;
}

/// Logs the menu: one numbered line per project (its folder relative to the working folder),
/// then the packing entry.
void LogMenu(const std::vector<Project>& projects, const fs::path& workingFolder) {
    std::string prefix = workingFolder.string();
    if (prefix.back() != '/') prefix += '/';
    Log("==== Choose a Project ====");
    for (size_t i = 0; i < projects.size(); ++i) {
        const std::string relative = projects[i].folder.substr(prefix.size());
        Log(MenuLine(i + 1, relative + projects[i].solution));
    }
    Log(MenuLine(projects.size() + 1, "Pack a folder as .grov"));
}

/// Asks until the answer is a number from 1 to `count`; nothing when input ends.
std::optional<int> AskChoice(std::istream& in, std::ostream& out, int count) {
    for (std::string line; Ask(in, out, ">:", line);) {
        const std::optional<int> choice = ParseLeadingInteger(line);
        if (choice && *choice >= 1 && *choice <= count) return choice;
    }
    return std::nullopt;
}

}  // namespace

std::optional<int> ParseLeadingInteger(std::string_view line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    const char* first = line.data() + start;
    const char* const end = line.data() + line.size();
    if (*first == '+' && end - first > 1 && first[1] != '-') ++first;  // from_chars takes '-' only
    int value = 0;
    const auto [last, error] = std::from_chars(first, end, value);
    if (error != std::errc() || last == first) return std::nullopt;
    return value;
}

bool IsValidFileName(const std::string& name) {
    if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
    return name.find_first_of("\\/:*?\"<>|.") == std::string::npos;
}

std::vector<Project> FindProjects(const fs::path& workingFolder) {
    std::vector<Project> projects;
    for (const std::string& name : ListFolder(workingFolder, IsFolder)) {
        const fs::path folder = workingFolder / name;
        for (const std::string& file : ListFolder(folder, IsProjectFile))
            projects.push_back({(folder / "").string(), file});
    }
    return projects;
}

bool Run(std::istream& in, std::ostream& out) {
    std::error_code error;
    const fs::path workingFolder = fs::current_path(error);
    if (error) {
        LogError("Cannot read the working folder: " + error.message());
        return false;
    }
    const std::vector<Project> projects = FindProjects(workingFolder);
    LogMenu(projects, workingFolder);
    const std::optional<int> choice = AskChoice(in, out, static_cast<int>(projects.size()) + 1);
    if (!choice) return false;

    bool done = false;
    if (*choice <= static_cast<int>(projects.size())) {
        const Project& project = projects[*choice - 1];
        LogSuccess("==== Building Project ====");
        if (!BuildSolution(project.folder, project.solution)) return false;  // the popup said why
        LogSuccess("==== Packing Resources ====");
        // Beside the program the build put into Built/: that folder is what ships.
        done = GrovPack::PackFolder(project.folder + "Resources", "Built/resources.grov");
    } else {
        done = PackFolderPrompt(in, out);
    }
    // Keeps a console window open until the user has read the result.
    std::string line;
    std::getline(in, line);
    return done;
}

bool PackFolderPrompt(std::istream& in, std::ostream& out) {
    std::error_code error;
    fs::path folder;
    for (std::string line;;) {
        if (!Ask(in, out, "relativeFolderPath: ", line)) return false;
        out << "\n";
        folder = fs::absolute(line, error);
        LogSuccess(folder.string());
        if (!error && fs::is_directory(folder, error)) break;
        LogError("Invalid path, make sure it's relative!");
    }
    std::string name;
    for (;;) {
        if (!Ask(in, out, "name ____(.grov): ", name)) return false;
        out << "\n";
        if (IsValidFileName(name)) break;
        LogError("Invalid file name");
    }
    const std::string output = "Built/" + name + ".grov";
    if (!GrovPack::PackFolder(folder.string(), output)) {
        LogError("Grov file not saved: packing '" + folder.string() + "' as " + output + " failed.");
        return false;
    }
    LogSuccess("Grov file saved as " + output);
    return true;
}

}  // namespace orv::ProjectBuilder
