// Hands one file to the music library as the program does (without opening a player) and says
// whether it was tagged: the music library's module is found as the program finds it.
#include <cstdio>

#include "platform/media_library.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const HandOffResult result = HandOffToMusicLibrary(argv[1], false);
    std::printf("tagged %d\n", result.tagged ? 1 : 0);
    return 0;
}
