// orvpack DIR OUT: packs the folder DIR into the resource pack OUT (".grov").
#include <cstdio>

#include "core/EngineState.h"
#include "core/Log.h"
#include "resources/GrovPack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: orvpack DIR OUT\n");
        return 2;
    }
    Orv::RegisterMainThread();
    if (!orv::GrovPack::PackFolder(argv[1], argv[2])) {
        LogError(std::string("orvpack: packing '") + argv[1] + "' failed; '" + argv[2] + "' is incomplete.");
        return 1;
    }
    return 0;
}
