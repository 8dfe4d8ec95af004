// Sound create functions. No sound file is read yet.
#include "audio/audioBuffer.h"

ResourceInstance* constructWavResource(Stream& stream) {
    return nullptr;
}

ResourceInstance* constructOggResource(Stream& stream) {
    return nullptr;
}
