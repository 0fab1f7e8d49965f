#pragma once
// Process-wide state every test program resets around each test, so a whole program passes
// when it runs in one process (`--gtest_filter=*` without ctest) as well as one test per
// process. Tests that need more (engine status, a device) reset it in their fixtures; tests
// that end the process or change what cannot be put back run in a forked child (death tests
// or RunChild).
namespace orv::test {

/// Adds a listener that, around every test: saves the environment before it and restores it
/// after it (tests set PATH, DISPLAY, ORV_HEADLESS...), and empties the log's queue and
/// histories before it (tests count logged errors). Call once from main after InitGoogleTest.
void InstallTestIsolation();

}  // namespace orv::test
