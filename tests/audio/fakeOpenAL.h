// A recording stand-in for the OpenAL library, installed into the OpenAL table: sources
// with their state, parameters and buffer queues, buffers with what was given to them, the
// listener, and the names of the calls made. Tests drive the sources' states themselves
// (a sound "finishes" when a test stops its source).
#pragma once

#include "audio/openAL.h"
#include "math/mPoint.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class FakeOpenAL {
public:
    struct Source {
        ALint state = AL_INITIAL;
        std::map<ALenum, F32> floats;
        std::map<ALenum, ALint> integers;
        std::map<ALenum, Point3F> vectors;
        std::deque<ALuint> queue;
        ALint processed = 0;
    };
    struct Buffer {
        ALenum format = 0;
        ALsizei size = 0;
        ALsizei frequency = 0;
    };

    // Installs a fresh fake into gOpenAL (stubs first, so calls it does not model stay
    // harmless); the stubs come back when it is destroyed.
    FakeOpenAL();
    ~FakeOpenAL();
    FakeOpenAL(const FakeOpenAL&) = delete;
    FakeOpenAL& operator=(const FakeOpenAL&) = delete;

    static FakeOpenAL& current();

    Source& source(ALuint name) { return sources[name]; }
    // Calls made since the last clear, as "alSourcePlay 3" (function and source or buffer).
    std::vector<std::string> calls;
    // Calls of one function, in order.
    std::vector<std::string> callsOf(const std::string& function) const;
    void clearCalls() { calls.clear(); }

    std::map<ALuint, Source> sources;
    std::map<ALuint, Buffer> buffers;
    // The sizes given to alBufferData, in order.
    std::vector<ALsizei> bufferDataSizes;
    Point3F listenerPosition;
    F32 listenerGain = 1.0f;
    F32 listenerOrientation[6] = {};
    // Answered by the next alGetError, then AL_NO_ERROR again.
    ALenum nextError = AL_NO_ERROR;
    bool refuseDevice = false;
    ALuint nextSourceName = 1;
    ALuint nextBufferName = 1000;
    bool contextCurrent = false;
};
