// Writes the demo game folder (a small Rain World installation made from our rules) into the
// folder given as the first argument; "--large" after it adds the large room ds_big.
#include <cstdio>
#include <string>

#include "tools/demogame/DemoGame.h"

int main(int argc, char** argv) {
    const bool large = argc == 3 && std::string(argv[2]) == "--large";
    if (argc != 2 && !large) {
        std::fprintf(stderr, "usage: demogame <game folder> [--large]\n");
        return 2;
    }
    return demo::WriteDemoGame(argv[1]) && (!large || demo::WriteLargeRoom(argv[1])) ? 0 : 1;
}
