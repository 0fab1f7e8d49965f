/*
 * Tests System start-up: Init records a processor count, logs whether AVX is supported, installs
 * the matrix product routines, and, when the processor lacks AVX2, uses the config key avxWarn to
 * decide between a fatal error and carrying on. Each test resets Config and System first. TearDown
 * resets System again and reinstalls the routines, so a test that nulls them leaves the next one
 * working. CPU features come from an override, except in the last test, which reads the real
 * processor.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/MatrixRoutines.h"
#include "core/System.h"

namespace orv {
namespace {

// The exact text of the runtime_error that Init throws on the fatal path, compared in full with
// EXPECT_STREQ.
const char* const kAvxFatalText =
    "CPU must support AVX256 to run this application.  To disable this warning and proceed anyway (potentially "
    "unstable); add the line 'avxWarn=0' to the config.ini . ";

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Orv::RegisterMainThread();
        Config::ResetForTests();
        System::ResetForTests();
    }
    void TearDown() override {
        System::ResetForTests();
        MatrixRoutines::Install();
    }

    /// How many lines of the console's print history contain `text`.
    static int LinesContaining(const std::string& text) {
        int count = 0;
        auto& history = CommandConsole::PrintHistory();
        // The bool converts to 0 or 1, so a line that contains the text twice still counts once.
        for (uint32_t i = 0; i < history.Count(); ++i) count += history.At(i).find(text) != std::string::npos;
        return count;
    }
};

TEST_F(SystemTest, RecordsTwelveProcessorsAndInstallsTheProducts) {
    EXPECT_EQ(System::GetProcessorCount(), 0);
    // Nulled first so the equality checks below prove that Init itself installed them.
    MatrixRoutines::product4x4 = nullptr;
    MatrixRoutines::productAffine = nullptr;
    System::OverrideCpuFeaturesForTests(System::CpuFeatures{false, true});
    System::Init();
    EXPECT_EQ(System::GetProcessorCount(), 12);
    EXPECT_EQ(LinesContaining("No way to detect processor count implemented, defaulting to 12"), 1);
    EXPECT_EQ(LinesContaining("AVX256 supported!"), 1);
    EXPECT_TRUE(System::HasAvx2());
    EXPECT_FALSE(System::HasAvx512F());
    EXPECT_EQ(MatrixRoutines::product4x4, &MatrixRoutines::Product4x4);
    EXPECT_EQ(MatrixRoutines::productAffine, &MatrixRoutines::ProductAffine);
    EXPECT_EQ(Matrix4x4::identity * Matrix4x4::identity, Matrix4x4::identity);
}

TEST_F(SystemTest, AvxWarnDecidesTheFateOfAProcessorWithoutAvx2) {
    struct Case {
        const char* avxWarn;  // nullptr: key absent
        bool avx2;
        bool fatal;
    };
    // Any avxWarn other than "0" acts as 1 and is fatal without AVX2; with AVX2 present, no value
    // is fatal.
    const Case cases[] = {
        {nullptr, false, true}, {"1", false, true}, {"0", false, false}, {"7", false, true},  // 7 clamps to 1
        {"1", true, false},     {nullptr, true, false},
    };
    for (const Case& c : cases) {
        Config::ResetForTests();
        if (c.avxWarn) Config::Set("avxWarn", c.avxWarn);
        System::OverrideCpuFeaturesForTests(System::CpuFeatures{false, c.avx2});
        SCOPED_TRACE(std::string("avxWarn=") + (c.avxWarn ? c.avxWarn : "absent") + " avx2=" + (c.avx2 ? "1" : "0"));
        if (c.fatal) {
            try {
                System::Init();
                ADD_FAILURE() << "no fatal error";
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), kAvxFatalText);
            }
        } else {
            EXPECT_NO_THROW(System::Init());
        }
        EXPECT_EQ(System::HasAvx2(), c.avx2);
        // The routines are in place before the check can end start-up.
        EXPECT_EQ(MatrixRoutines::product4x4, &MatrixRoutines::Product4x4);
    }
    // Four cases lack AVX2 and each logs the line; "at least" because the history keeps lines from
    // before this test.
    EXPECT_GE(LinesContaining("AVX256 not supported."), 4);
}

TEST_F(SystemTest, RealProcessorReport) {
    // Whatever this machine has, Init reads it without an override and agrees with the compiler's
    // view of the running processor.
    Config::Set("avxWarn", "0");
    System::Init();
#if defined(__x86_64__)
    // The builtin exists only on x86-64; elsewhere only the processor count is checked.
    EXPECT_EQ(System::HasAvx2(), __builtin_cpu_supports("avx2") != 0);
#endif
    // Twelve even on real hardware, the same default the first test sees logged.
    EXPECT_EQ(System::GetProcessorCount(), 12);
}

}  // namespace
}  // namespace orv
