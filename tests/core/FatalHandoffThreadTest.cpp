#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CrashLog.h"
#include "core/EngineState.h"
#include "core/Fatal.h"
#include "core/Log.h"

namespace {

// What the worker loop does with a fatal error inside a task: catch it and hand it over.
void WorkerTask(const std::string& text) {
    try {
        FatalError(text);
    } catch (const std::exception& e) {
        orv::CrashLog::PostFatal(e.what());
    }
}

TEST(FatalHandoffTest, WorkerFatalErrorsAreRaisedOnTheMainThread) {
    setenv("ORV_HEADLESS", "1", 1);
    Orv::ResetEngineStateForTests();
    Orv::RegisterMainThread();

    std::set<std::string> texts;
    std::vector<std::thread> workers;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 4; ++i) {
        texts.insert("worker " + std::to_string(i) + " failed");
        workers.emplace_back(WorkerTask, "worker " + std::to_string(i) + " failed");
    }
    // The main thread keeps logging and showing popups while the workers fail.
    for (int i = 0; i < 20; ++i) {
        orv::Debug::ErrorPopup("main", "OrvEngine");
        FlushPrintQueue();
    }
    for (std::thread& worker : workers) worker.join();
    FlushPrintQueue();
    testing::internal::GetCapturedStderr();

    ASSERT_TRUE(orv::CrashLog::HasPendingFatal());
    testing::internal::CaptureStderr();
    std::string raised;
    try {
        orv::CrashLog::RaisePendingFatal();
    } catch (const std::runtime_error& e) {
        raised = e.what();
    }
    std::string popup = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texts.count(raised), 1u) << raised;
    // The popup's history holds the workers' errors: they were logged where they happened.
    EXPECT_NE(popup.find("- " + raised), std::string::npos) << popup;
}

}  // namespace
