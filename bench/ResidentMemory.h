#pragma once
// The process's resident memory, for benchmarks that report what a workload keeps in RAM.
#include <cstdio>
#include <cstdlib>
#include <cstring>

/// VmRSS of /proc/self/status in bytes; 0 when it cannot be read.
inline double ResidentBytes() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(status);
    return kib * 1024;
}
