// The producer-fed stream's buffer pool.
#include "audio/oggMixedStreamSource.h"

#include "audio/openAL.h"

// Lends a pool of OpenAL buffers to a producer outside the class. The stream must be opened first,
// which generates the buffers; the producer then loops through getFreeBuffer, its own filling, and
// queueBuffer. The mHandedOut flags mark the buffers that have left the pool, and once all have,
// the source's played buffers are the only supply. Closing takes the queue off the source, deletes
// the buffers and clears the flags, so a later opening starts with a full pool.
bool OggMixedStreamSource::openStream() {
    gOpenAL.alSourceStop(source);
    gOpenAL.alSourcei(source, AL_BUFFER, 0);
    // Drops any older error, so that the check below reports on alGenBuffers alone.
    gOpenAL.alGetError();
    gOpenAL.alGenBuffers(BufferCount, mBuffers);
    if (gOpenAL.alGetError() != AL_NO_ERROR) {
        return false;
    }
    gOpenAL.alSourcei(source, AL_LOOPING, AL_FALSE);
    opened = true;
    return true;
}

void OggMixedStreamSource::closeStream() {
    if (!opened) {
        return;
    }
    // OpenAL refuses to delete a buffer that is still attached to a source, so the source is
    // stopped and its queue detached before the deletion.
    gOpenAL.alSourceStop(source);
    gOpenAL.alSourcei(source, AL_BUFFER, 0);
    gOpenAL.alDeleteBuffers(BufferCount, mBuffers);
    for (U32 i = 0; i < BufferCount; ++i) {
        mBuffers[i] = 0;
        mHandedOut[i] = false;
    }
    opened = false;
}

ALuint OggMixedStreamSource::getFreeBuffer() {
    if (!opened) {
        return 0;
    }
    // A buffer that was never queued can never be reported as processed, so the untouched ones are
    // handed out from the flags first.
    for (U32 i = 0; i < BufferCount; ++i) {
        if (!mHandedOut[i]) {
            mHandedOut[i] = true;
            return mBuffers[i];
        }
    }
    gOpenAL.alGetError();
    ALint processed = 0;
    gOpenAL.alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0) {
        return 0;
    }
    // Unqueued before it is returned, because OpenAL does not let a buffer be refilled while it
    // sits in a queue.
    ALuint buffer = 0;
    gOpenAL.alSourceUnqueueBuffers(source, 1, &buffer);
    return gOpenAL.alGetError() == AL_NO_ERROR ? buffer : 0;
}

bool OggMixedStreamSource::queueBuffer(ALuint buffer) {
    gOpenAL.alGetError();
    gOpenAL.alSourceQueueBuffers(source, 1, &buffer);
    return gOpenAL.alGetError() == AL_NO_ERROR;
}
