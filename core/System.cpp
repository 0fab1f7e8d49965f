/*
 * Records processor facts in file-level state each time Init runs: a fixed processor count, plus
 * AVX-512F and AVX2 flags from the compiler's CPU query or from a test override. Init then
 * installs the matrix routines and may end the program on a processor without AVX2. The getters
 * only read what Init stored, and ResetForTests clears it.
 */
#include "core/System.h"

#include <thread>

#include "core/Config.h"
#include "core/Fatal.h"
#include "core/Log.h"
#include "core/MatrixRoutines.h"

namespace orv::System {

namespace {

constexpr int kDefaultProcessorCount = 12;

int processorCount = 0;
CpuFeatures features;
std::optional<CpuFeatures> featureOverride;

CpuFeatures DetectCpuFeatures() {
    // An override set by tests replaces the processor's report completely.
    if (featureOverride) return *featureOverride;
    CpuFeatures detected;
#if defined(__x86_64__) || defined(__i386__)
    // libgcc's report includes the operating system's consent (XGETBV) for the AVX state.
    __builtin_cpu_init();
    detected.avx512f = __builtin_cpu_supports("avx512f");
    detected.avx2 = __builtin_cpu_supports("avx2");
#endif
    // On builds not for x86 both flags stay false, so Init's AVX2 check fails there unless avxWarn
    // is 0.
    return detected;
}

}  // namespace

void Init() {
    const unsigned hardwareThreads = std::thread::hardware_concurrency();
    // The hardware count only decides this warning and is not stored.
    if (hardwareThreads == 0) LogWarning("Unable to determine processor count, defaulting to 12");
    // The count is fixed on purpose: callers size per-frame budgets from it and expect 12.
    LogWarning("No way to detect processor count implemented, defaulting to 12");
    processorCount = kDefaultProcessorCount;

    // The features are recorded before MatrixRoutines::Install is called.
    features = DetectCpuFeatures();
    if (features.avx2)
        LogSuccess("AVX256 supported!");
    else
        LogWarning("AVX256 not supported.");

    MatrixRoutines::Install();

    const int avxWarn = Config::GetInt("avxWarn", 0, 1, 1);
    // Only a config value of exactly 1 makes a missing AVX2 fatal.
    if (!features.avx2 && avxWarn == 1)
        FatalError("CPU must support AVX256 to run this application.  To disable this warning and proceed anyway "
                   "(potentially unstable); add the line 'avxWarn=0' to the config.ini . ");
}

int GetProcessorCount() { return processorCount; }

bool HasAvx2() { return features.avx2; }

bool HasAvx512F() { return features.avx512f; }

void OverrideCpuFeaturesForTests(std::optional<CpuFeatures> override) { featureOverride = override; }

void ResetForTests() {
    processorCount = 0;
    features = {};
    featureOverride.reset();
}

}  // namespace orv::System
