// orv-projectbuilder: run from a folder holding one sub-folder per CMake project; builds the
// chosen project into Built/ and packs its Resources beside the program. Answers come from
// standard input, so a script can pipe them in ("1\n\n" builds the first project). Exits 0
// when the chosen work succeeded, 1 otherwise.
#include "core/EngineState.h"
#include "devtools/ProjectBuilder.h"

int main() {
    Orv::RegisterMainThread();
    return orv::ProjectBuilder::Run() ? 0 : 1;
}
