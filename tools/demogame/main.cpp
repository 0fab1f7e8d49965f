// Writes the demo game folder (a small Rain World installation made from our rules) into the
// folder given as the only argument.
#include <cstdio>

#include "tools/demogame/DemoGame.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demogame <game folder>\n");
        return 2;
    }
    return demo::WriteDemoGame(argv[1]) ? 0 : 1;
}
