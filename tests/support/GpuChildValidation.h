#pragma once
// Validation errors of a whole engine run in a child process (see ChildProcess.h): each error is
// written to standard error as "validation error: <message>", and the process ends by writing
// "validation errors: <count>" there, on a normal exit and on a fatal error's quick exit alike.
//
//     int RunMyApp(const std::string& argument) {
//         orv::test::CountValidationErrorsUntilExit();
//         ...EngineMain::RunProgram(info)...
//     }
//     // parent: EXPECT_NE(result.err.find("validation errors: 0"), std::string::npos);
namespace orv::test {

/// Installs the counting hook and the exit report; call once, first thing in the child entry.
/// Keeps the validation layer loaded after the Vulkan instance is gone, so what it leaves behind
/// at exit is attributed to it instead of to an unloaded module.
void CountValidationErrorsUntilExit();

}  // namespace orv::test
