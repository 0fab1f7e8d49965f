#pragma once
// The project builder: a console dialogue for developers of projects on the engine. Started
// from a folder holding one sub-folder per CMake project, it lists the projects, builds the
// chosen one for Release with `cmake` into "Built/" of that folder and packs the project's
// "Resources" folder beside the program as "Built/resources.grov", leaving a folder ready to
// ship. The engine never runs it; tools/orv-projectbuilder does.
//
//   $ cd ~/projects && orv-projectbuilder
//   ==== Choose a Project ====
//   [1] game/CMakeLists.txt
//   [2] Pack a folder as .grov
//   >:1
//
// Everything runs on the calling thread and blocks on input and on the build. Prompts are
// written to `out` without a line break and answered by one line of `in` (a carriage return
// before the line feed is dropped); every other message is a log line. When `in` ends or fails
// the dialogue stops where it is instead of asking again.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ProjectBuilder {

/// A project found in the working folder.
struct Project {
    std::string folder;    ///< absolute path of the project's folder, ending in '/'
    std::string solution;  ///< the project file CMake reads: "CMakeLists.txt"
};

/// The whole dialogue in the current working folder: list the projects, read a choice, then
/// build the project and pack its resources, or pack a folder (PackFolderPrompt); finally wait
/// for one more line. True when the chosen work succeeded; false when the build or the pack
/// failed or input ended before a choice was made.
bool Run(std::istream& in = std::cin, std::ostream& out = std::cout);

/// Configures (`cmake -S . -B build/Release -DCMAKE_BUILD_TYPE=Release` with the runtime and
/// library output folders set to "<current working folder>/Built") and then builds
/// (`cmake --build build/Release --parallel`) the project in `folder`. Both run with `folder`
/// as their working folder and get every argument as one untouched element, never through a
/// shell. 1 when both started and exited with 0; otherwise the error popup names `cmake` and 0
/// is returned. `solution` is the project file found in `folder`; CMake reads it itself.
int BuildSolution(const std::string& folder, const std::string& solution);

/// Asks for a folder (relative to the working folder) until one exists and for a pack name
/// until IsValidFileName accepts it, then packs the folder as "Built/<name>.grov". True when
/// the pack was written whole; false when it was not or input ended.
bool PackFolderPrompt(std::istream& in = std::cin, std::ostream& out = std::cout);

/// Copies every regular file of `sourceFolder` whose extension is exactly "so" to
/// `destinationPrefix` + its file name (so the prefix ends in a separator), replacing what is
/// there. Stops at the first file that cannot be opened, read or written whole, logging it and
/// removing a partial copy. True when every such file was copied.
bool CopyDlls(const std::string& sourceFolder, const std::string& destinationPrefix);

/// Whether `name` may name a pack: not empty, none of the characters \ / : * ? " < > | and '.'
/// (the name carries no extension), and no blank at either end.
bool IsValidFileName(const std::string& name);

/// The projects of `workingFolder` (absolute): each direct sub-folder holding a regular file
/// "CMakeLists.txt", sorted by name. A folder that cannot be listed is warned about and
/// skipped.
std::vector<Project> FindProjects(const std::filesystem::path& workingFolder);

/// The integer a menu answer begins with: blanks skipped, an optional sign, then digits; the
/// rest of the line is ignored. Nothing when the line holds no number there or it overflows.
std::optional<int> ParseLeadingInteger(std::string_view line);

}  // namespace orv::ProjectBuilder
