#pragma once
#include <optional>

/// Processor facts recorded once at start-up, and the installation of the matrix routines.
namespace orv::System {

/// The instruction-set extensions the engine asks about.
struct CpuFeatures {
    bool avx512f = false;  ///< AVX-512 foundation instructions usable (processor and OS).
    bool avx2 = false;     ///< AVX2 instructions usable (processor and OS).
};

/// Start-up step: records the processor count (always 12: the voxel game sizes its meshing
/// budget from it), tests for AVX-512F and AVX2, installs the matrix product routines and ends
/// in FatalError on a processor without AVX2 unless config.ini has avxWarn=0.
void Init();

/// The processor count recorded by Init (0 before it).
int GetProcessorCount();
/// Whether Init found AVX2 (false before it).
bool HasAvx2();
/// Whether Init found AVX-512F (false before it).
bool HasAvx512F();

/// Tests only: makes Init see `features` instead of the processor's report; nullopt restores
/// the real report.
void OverrideCpuFeaturesForTests(std::optional<CpuFeatures> features);
/// Tests only: back to the state before Init (the override is dropped too).
void ResetForTests();

}  // namespace orv::System
