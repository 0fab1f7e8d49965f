// The program's entry: starts the room viewer on the engine.
#include <cstdio>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Log.h"

int main(int argc, char** argv) {
    Config::Load();
    Orv::RegisterMainThread();
    Log("OrvEngine room viewer: configuration loaded (" + std::to_string(Config::Entries().size()) + " settings).");
    FlushPrintQueue();
    Config::SaveIfDirty();
    return 0;
}
