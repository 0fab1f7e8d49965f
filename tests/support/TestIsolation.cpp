/*
 * Each test gets a snapshot of every environment entry and a reset log at its start. When it ends,
 * the environment is wiped and the snapshot set back. gtest owns the appended listener.
 */
#include "tests/support/TestIsolation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Log.h"

extern char** environ;

namespace orv::test {
namespace {

class IsolationListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        saved.clear();
        for (char** entry = environ; *entry; ++entry) saved.emplace_back(*entry);
        ResetLogForTests();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        clearenv();
        for (const std::string& entry : saved) {
            const size_t equals = entry.find('=');
            // An entry with no '=' or an empty name cannot be passed to setenv, so it is skipped.
            if (equals == std::string::npos || equals == 0) continue;
            setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
        }
    }

    std::vector<std::string> saved;  // "NAME=value" entries of the environment at test start
};

}  // namespace

void InstallTestIsolation() { testing::UnitTest::GetInstance()->listeners().Append(new IsolationListener); }

}  // namespace orv::test
