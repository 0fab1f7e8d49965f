// Shared main of every test program.
#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestIsolation.h"

int main(int argc, char** argv) {
    // Started again by RunChild: run the asked child entry instead of the tests.
    if (const auto exitCode = orv::test::RunChildEntryIfAsked(argc, argv)) return *exitCode;
    testing::InitGoogleTest(&argc, argv);
    orv::test::InstallTestIsolation();
    return RUN_ALL_TESTS();
}
