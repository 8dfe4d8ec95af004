// Wakes a member program's main loop at a frame's pace. Without a window the loop rests up to
// 100 ms between its steps, so its members would send a packet a step, about ten a second; a
// member with a window steps every frame and sends at the connection's full rate.
#pragma once

#include <atomic>
#include <thread>

class LoadPacer {
public:
    explicit LoadPacer(unsigned periodMs);
    ~LoadPacer();
    LoadPacer(const LoadPacer&) = delete;
    LoadPacer& operator=(const LoadPacer&) = delete;

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};
