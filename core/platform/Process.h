#pragma once
#include <string>
#include <vector>

namespace Platform {

/// Outcome of RunProcess.
struct ProcessResult {
    bool started = false;  ///< the program was found and started
    int exitCode = -1;     ///< its exit status; 128 + signal number when a signal ended it
    std::string output;    ///< its standard output, when captured
    std::string error;     ///< why it could not be started (empty when started)
};

/// Runs a program and waits for it. `argv[0]` is looked up on PATH; every element is passed to
/// the program as one argument, untouched: no shell ever sees them, so spaces, quotes, `;` or
/// `$(...)` in a title or a path are plain text. The child runs in `workingFolder` (the current
/// folder when empty) and inherits the environment, standard input and standard error; its
/// standard output is captured into the result when `captureOutput` is set, inherited otherwise.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& workingFolder = {},
                         bool captureOutput = false);

}  // namespace Platform
