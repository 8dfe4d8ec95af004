// The recording OpenAL stand-in.
#include "fakeOpenAL.h"

#include <algorithm>

namespace {

// Answers the OpenAL function table from plain containers, so code calling through gOpenAL runs
// without a sound library. The constructor points gFake at the new object, fills the table with
// stubs and then overrides the entries modelled here; the free functions reach that object through
// gFake, because plain function pointers carry no object. Nothing advances by itself: a source
// changes state on play, pause, stop or a test's own write, and a test has to raise the processed
// count before buffers can be unqueued. The table and gFake are shared, so one fake at a time must
// outlive the calls made through it.
FakeOpenAL* gFake = nullptr;

// Distinct addresses standing for the device and context.
char gDevice;
char gContext;

// The single space between function and name is what callsOf matches on.
void record(const std::string& function, ALuint name) {
    gFake->calls.push_back(function + " " + std::to_string(name));
}

ALCdevice* openDevice(const ALCchar*) {
    // A null device is how alcOpenDevice reports failure. Otherwise the address serves as an
    // opaque handle and is not read through.
    return gFake->refuseDevice ? nullptr : reinterpret_cast<ALCdevice*>(&gDevice);
}
ALCboolean closeDevice(ALCdevice*) {
    return ALC_TRUE;
}
ALCcontext* createContext(ALCdevice*, const ALCint*) {
    return reinterpret_cast<ALCcontext*>(&gContext);
}
ALCboolean makeContextCurrent(ALCcontext* context) {
    // Passing a null context releases the current one, so currentContext then answers null.
    gFake->contextCurrent = context != nullptr;
    return ALC_TRUE;
}
ALCcontext* currentContext() {
    return gFake->contextCurrent ? reinterpret_cast<ALCcontext*>(&gContext) : nullptr;
}
void destroyContext(ALCcontext*) {
    gFake->contextCurrent = false;
}

ALenum getError() {
    // Reading clears the error: after a failed unqueue the first call gives AL_INVALID_VALUE and
    // the second AL_NO_ERROR.
    const ALenum error = gFake->nextError;
    gFake->nextError = AL_NO_ERROR;
    return error;
}

void genSources(ALsizei count, ALuint* names) {
    for (ALsizei i = 0; i < count; ++i) {
        // Names count up and are not handed out again after a delete, so an old name cannot reach
        // a newer source.
        names[i] = gFake->nextSourceName++;
        gFake->sources[names[i]] = FakeOpenAL::Source();
    }
}
void deleteSources(ALsizei count, const ALuint* names) {
    for (ALsizei i = 0; i < count; ++i) {
        gFake->sources.erase(names[i]);
    }
}

void sourcei(ALuint source, ALenum parameter, ALint value) {
    FakeOpenAL::Source& s = gFake->source(source);
    // Setting AL_BUFFER replaces the whole queue: 1000 leaves just buffer 1000 queued with none
    // processed, and 0 leaves the queue empty.
    if (parameter == AL_BUFFER) {
        s.queue.clear();
        s.processed = 0;
        if (value) {
            s.queue.push_back(static_cast<ALuint>(value));
        }
    }
    s.integers[parameter] = value;
}
void sourcef(ALuint source, ALenum parameter, ALfloat value) {
    gFake->source(source).floats[parameter] = value;
}
void sourcefv(ALuint source, ALenum parameter, const ALfloat* values) {
    gFake->source(source).vectors[parameter] = Point3F(values[0], values[1], values[2]);
}
void getSourcei(ALuint source, ALenum parameter, ALint* value) {
    // State and queue counts come from the live source. Another parameter that was never set
    // leaves the caller's value untouched.
    FakeOpenAL::Source& s = gFake->source(source);
    if (parameter == AL_SOURCE_STATE) {
        *value = s.state;
    } else if (parameter == AL_BUFFERS_PROCESSED) {
        *value = s.processed;
    } else if (parameter == AL_BUFFERS_QUEUED) {
        *value = static_cast<ALint>(s.queue.size());
    } else if (s.integers.count(parameter)) {
        *value = s.integers[parameter];
    }
}
void getSourcef(ALuint source, ALenum parameter, ALfloat* value) {
    FakeOpenAL::Source& s = gFake->source(source);
    if (s.floats.count(parameter)) {
        *value = s.floats[parameter];
    }
}
void getSourcefv(ALuint source, ALenum parameter, ALfloat* values) {
    FakeOpenAL::Source& s = gFake->source(source);
    // A vector that was never set leaves the caller's three floats as they were.
    if (s.vectors.count(parameter)) {
        const Point3F& v = s.vectors[parameter];
        values[0] = v.x;
        values[1] = v.y;
        values[2] = v.z;
    }
}

void sourcePlay(ALuint source) {
    record("alSourcePlay", source);
    gFake->source(source).state = AL_PLAYING;
}
void sourcePause(ALuint source) {
    record("alSourcePause", source);
    gFake->source(source).state = AL_PAUSED;
}
void sourceStop(ALuint source) {
    record("alSourceStop", source);
    gFake->source(source).state = AL_STOPPED;
}

void genBuffers(ALsizei count, ALuint* names) {
    for (ALsizei i = 0; i < count; ++i) {
        names[i] = gFake->nextBufferName++;
        gFake->buffers[names[i]] = FakeOpenAL::Buffer();
    }
}
void deleteBuffers(ALsizei count, const ALuint* names) {
    for (ALsizei i = 0; i < count; ++i) {
        gFake->buffers.erase(names[i]);
    }
}
ALboolean isBuffer(ALuint name) {
    return gFake->buffers.count(name) ? AL_TRUE : AL_FALSE;
}
void bufferData(ALuint name, ALenum format, const ALvoid*, ALsizei size, ALsizei frequency) {
    record("alBufferData", name);
    // The samples are dropped; a repeated upload replaces the buffer's record, while
    // bufferDataSizes keeps one entry per upload.
    gFake->buffers[name] = FakeOpenAL::Buffer{format, size, frequency};
    gFake->bufferDataSizes.push_back(size);
}
void getBufferi(ALuint name, ALenum parameter, ALint* value) {
    // Looking up an unknown name with [] would create the buffer and make isBuffer answer true for
    // it.
    if (!gFake->buffers.count(name)) {
        return;
    }
    const FakeOpenAL::Buffer& buffer = gFake->buffers[name];
    // Channels and bits are worked out from the format: AL_FORMAT_STEREO8 gives 2 and 8, and a
    // format not named here counts as 16-bit mono.
    const ALint channels =
        buffer.format == AL_FORMAT_STEREO8 || buffer.format == AL_FORMAT_STEREO16 ? 2 : 1;
    const ALint bits =
        buffer.format == AL_FORMAT_MONO8 || buffer.format == AL_FORMAT_STEREO8 ? 8 : 16;
    switch (parameter) {
    case AL_FREQUENCY:
        *value = buffer.frequency;
        break;
    case AL_BITS:
        *value = bits;
        break;
    case AL_CHANNELS:
        *value = channels;
        break;
    case AL_SIZE:
        *value = buffer.size;
        break;
    default:
        break;
    }
}
void queueBuffers(ALuint source, ALsizei count, const ALuint* names) {
    for (ALsizei i = 0; i < count; ++i) {
        gFake->source(source).queue.push_back(names[i]);
    }
}
void unqueueBuffers(ALuint source, ALsizei count, ALuint* names) {
    FakeOpenAL::Source& s = gFake->source(source);
    for (ALsizei i = 0; i < count; ++i) {
        // Buffers leave one by one, oldest first. Asking for three with two processed writes two
        // names, then sets the error and leaves the third slot alone.
        if (s.processed == 0 || s.queue.empty()) {
            gFake->nextError = AL_INVALID_VALUE;
            return;
        }
        names[i] = s.queue.front();
        s.queue.pop_front();
        --s.processed;
    }
}

void listener3f(ALenum parameter, ALfloat x, ALfloat y, ALfloat z) {
    if (parameter == AL_POSITION) {
        gFake->listenerPosition.set(x, y, z);
    }
}
void getListener3f(ALenum parameter, ALfloat* x, ALfloat* y, ALfloat* z) {
    if (parameter == AL_POSITION) {
        *x = gFake->listenerPosition.x;
        *y = gFake->listenerPosition.y;
        *z = gFake->listenerPosition.z;
    }
}
void listenerfv(ALenum parameter, const ALfloat* values) {
    if (parameter == AL_ORIENTATION) {
        // OpenAL's orientation is six floats, the forward vector followed by the up vector.
        std::copy(values, values + 6, gFake->listenerOrientation);
    }
}
void listenerf(ALenum parameter, ALfloat value) {
    if (parameter == AL_GAIN) {
        gFake->listenerGain = value;
    }
}
void getListenerf(ALenum parameter, ALfloat* value) {
    if (parameter == AL_GAIN) {
        *value = gFake->listenerGain;
    }
}
const ALchar* getString(ALenum parameter) {
    return parameter == AL_VERSION ? "1.1 recording fake" : nullptr;
}

} // namespace

FakeOpenAL::FakeOpenAL() {
    gFake = this;
    // Has to run before the assignments below, since it would overwrite them if it came later.
    installOpenALStubs(gOpenAL);
    gOpenAL.alcOpenDevice = &openDevice;
    gOpenAL.alcCloseDevice = &closeDevice;
    gOpenAL.alcCreateContext = &createContext;
    gOpenAL.alcMakeContextCurrent = &makeContextCurrent;
    gOpenAL.alcGetCurrentContext = &currentContext;
    gOpenAL.alcDestroyContext = &destroyContext;
    gOpenAL.alGetError = &getError;
    gOpenAL.alGenSources = &genSources;
    gOpenAL.alDeleteSources = &deleteSources;
    gOpenAL.alSourcei = &sourcei;
    gOpenAL.alSourcef = &sourcef;
    gOpenAL.alSourcefv = &sourcefv;
    gOpenAL.alGetSourcei = &getSourcei;
    gOpenAL.alGetSourcef = &getSourcef;
    gOpenAL.alGetSourcefv = &getSourcefv;
    gOpenAL.alSourcePlay = &sourcePlay;
    gOpenAL.alSourcePause = &sourcePause;
    gOpenAL.alSourceStop = &sourceStop;
    gOpenAL.alGenBuffers = &genBuffers;
    gOpenAL.alDeleteBuffers = &deleteBuffers;
    gOpenAL.alIsBuffer = &isBuffer;
    gOpenAL.alBufferData = &bufferData;
    gOpenAL.alGetBufferi = &getBufferi;
    gOpenAL.alSourceQueueBuffers = &queueBuffers;
    gOpenAL.alSourceUnqueueBuffers = &unqueueBuffers;
    gOpenAL.alListener3f = &listener3f;
    gOpenAL.alGetListener3f = &getListener3f;
    gOpenAL.alListenerfv = &listenerfv;
    gOpenAL.alListenerf = &listenerf;
    gOpenAL.alGetListenerf = &getListenerf;
    gOpenAL.alGetString = &getString;
}

FakeOpenAL::~FakeOpenAL() {
    // The table stops pointing at the functions above before gFake becomes null, because they
    // dereference it unchecked.
    installOpenALStubs(gOpenAL);
    gFake = nullptr;
}

// Valid only while a fake exists; there is no null check.
FakeOpenAL& FakeOpenAL::current() {
    return *gFake;
}

std::vector<std::string> FakeOpenAL::callsOf(const std::string& function) const {
    std::vector<std::string> found;
    for (const std::string& call : calls) {
        // Comparing one character past the name includes the space, so "alSourcePlay" does not
        // also pick up a longer name that begins the same way.
        if (call.compare(0, function.size() + 1, function + " ") == 0) {
            found.push_back(call);
        }
    }
    return found;
}
