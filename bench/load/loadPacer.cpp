// The member program's pacer: an empty window-system event every period ends the loop's rest.
#include "loadPacer.h"

#include <SDL.h>

#include <chrono>

LoadPacer::LoadPacer(unsigned periodMs) {
    mThread = std::thread([this, periodMs] {
        SDL_Event wake;
        SDL_zero(wake);
        wake.type = SDL_USEREVENT;
        while (!mStop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
            SDL_PushEvent(&wake);
        }
    });
}

LoadPacer::~LoadPacer() {
    mStop = true;
    mThread.join();
}
