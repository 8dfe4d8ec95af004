// The 16-buffer queue shared by the WAV and Vorbis streams.
#include "audio/queuedStreamSource.h"

#include "audio/openAL.h"
#include "core/resManager.h"
#include "core/stream.h"

namespace {

// Streams run on the main thread only; one chunk is in flight at a time.
U8 gChunkScratch[AudioStreamSource::ChunkBytes];

// Plays a file of any length through a small fixed set of OpenAL buffers. Opening fills and queues
// the first chunks, and each later refill call takes back what the source has played and passes it
// through fillChunk again. The bytes left and the at-end flag link these steps: fillChunk updates
// them, rewind resets them, and the refill path reads them to choose between looping and running
// out. OpenAL's error state is shared by all calls and cleared when read, so old errors are
// dropped before a sequence whose result is checked here.
bool noError() {
    return gOpenAL.alGetError() == AL_NO_ERROR;
}

} // namespace

QueuedStreamSource::QueuedStreamSource(const char* fileName, bool replaysWhenDry)
    : AudioStreamSource(fileName), mReplaysWhenDry(replaysWhenDry) {}

bool QueuedStreamSource::openStream() {
    // Releases the file and buffers of an earlier opening, whose handles would otherwise be
    // overwritten below.
    closeStream();
    mAtEnd = false;
    finished = false;
    gOpenAL.alSourceStop(source);
    gOpenAL.alSourcei(source, AL_BUFFER, 0);
    ResManager* manager = ResManager::get();
    mFile = manager ? manager->openFile(getFileName()) : nullptr;
    if (!mFile) {
        return false;
    }
    if (!openData(*mFile)) {
        closeStream();
        return false;
    }
    // The total is known only once openData has read the header, so the countdown starts here,
    // before the first chunk is filled.
    mBytesLeft = mTotalBytes;
    gOpenAL.alGetError();
    gOpenAL.alGenBuffers(BufferCount, mBuffers);
    if (!noError()) {
        return false;
    }
    mBuffersGenerated = true;
    if (!fillAndQueueBuffers()) {
        return false;
    }
    // The stream loops by itself.
    gOpenAL.alSourcei(source, AL_LOOPING, AL_FALSE);
    opened = true;
    return true;
}

// Fills buffers in array order, so the filled ones form a prefix that a single call can queue.
// With 70,000 bytes the chunks are 32,768, 32,768 and 4,464; the third sets mAtEnd, and 3 buffers
// are queued. The number queued is kept for the countdown in recycleBuffer. Data without any bytes
// queues nothing and is not an error.
bool QueuedStreamSource::fillAndQueueBuffers() {
    U32 filled = 0;
    while (filled < BufferCount) {
        const ChunkResult result = fillChunk(mBuffers[filled]);
        if (result == ChunkResult::Failed) {
            return false;
        }
        if (result == ChunkResult::Empty) {
            break;
        }
        ++filled;
        if (mAtEnd) {
            break;
        }
    }
    if (filled > 0) {
        gOpenAL.alSourceQueueBuffers(source, static_cast<ALsizei>(filled), mBuffers);
    }
    mBuffersStillQueued = filled;
    return noError();
}

QueuedStreamSource::ChunkResult QueuedStreamSource::fillChunk(ALuint buffer) {
    const U32 wanted =
        mBytesLeft < ChunkBytes ? static_cast<U32>(mBytesLeft) : static_cast<U32>(ChunkBytes);
    // Decided before reading, with equality included: when exactly one full chunk remains, that
    // chunk is already the last. UnknownLength is the largest U64, so it asks for full chunks and
    // never ends here; such a stream ends when a read returns nothing.
    if (mBytesLeft <= ChunkBytes) {
        mAtEnd = true;
    }
    const U32 obtained = wanted ? readData(gChunkScratch, wanted) : 0;
    if (obtained == 0) {
        mAtEnd = true;
        return ChunkResult::Empty;
    }
    // UnknownLength is a marker and must not be counted down, or it would turn into an ordinary
    // length.
    if (mBytesLeft != UnknownLength) {
        // Subtracts what was really read, as readData may return less than was wanted.
        mBytesLeft -= obtained;
    }
    gOpenAL.alBufferData(buffer, mFormat, gChunkScratch, static_cast<ALsizei>(obtained),
                         static_cast<ALsizei>(mSampleRate));
    return noError() ? ChunkResult::Filled : ChunkResult::Failed;
}

void QueuedStreamSource::rewind() {
    rewindData();
    mBytesLeft = mTotalBytes;
    mAtEnd = false;
}

bool QueuedStreamSource::refillBuffers() {
    if (!opened) {
        return false;
    }
    // Covers data short enough to end during the opening fill, which sets mAtEnd without
    // rewinding. The next recycled buffer then starts again from the first chunk.
    if (mAtEnd && settings.isLooping) {
        rewind();
    }
    gOpenAL.alGetError();
    if (mReplaysWhenDry) {
        ALint state = AL_INITIAL;
        gOpenAL.alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Restarting takes up this whole call; played buffers are collected on a later one.
        if (state == AL_STOPPED) {
            gOpenAL.alSourcePlay(source);
            return true;
        }
    }
    ALint processed = 0;
    gOpenAL.alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        if (!recycleBuffer()) {
            return false;
        }
    }
    return true;
}

// Handles one played buffer. While data remains it is refilled and queued again, which leaves
// mBuffersStillQueued unchanged. After the end it stays off the queue and the count drops: with 3
// buffers queued, the third call sets finished and returns false. An OpenAL error also returns
// false but leaves finished alone, which tells the two apart.
bool QueuedStreamSource::recycleBuffer() {
    ALuint buffer = 0;
    gOpenAL.alSourceUnqueueBuffers(source, 1, &buffer);
    if (!noError()) {
        return false;
    }
    if (!mAtEnd) {
        const ChunkResult result = fillChunk(buffer);
        if (result == ChunkResult::Failed) {
            return false;
        }
        const bool requeue = result == ChunkResult::Filled;
        if (requeue) {
            gOpenAL.alSourceQueueBuffers(source, 1, &buffer);
            if (!noError()) {
                return false;
            }
        }
        // Rewinds as soon as the last chunk is taken, so the next played buffer already gets the
        // start of the data and the loop has no gap.
        if (mAtEnd && settings.isLooping) {
            rewind();
        }
        if (requeue) {
            return true;
        }
    }
    // One fewer buffer is queued now that the data has ended.
    if (mBuffersStillQueued > 0) {
        --mBuffersStillQueued;
    }
    if (mBuffersStillQueued == 0) {
        finished = true;
        return false;
    }
    return true;
}

// The buffers cannot be deleted while queued: the source lets go of them first.
void QueuedStreamSource::closeStream() {
    if (source) {
        gOpenAL.alSourceStop(source);
        gOpenAL.alSourcei(source, AL_BUFFER, 0);
    }
    // Runs while the file is still open, because what openData set up may still refer to it.
    closeData();
    if (mFile) {
        // The file goes back through the manager that opened it; when the manager is already gone,
        // the stream deletes the file itself.
        if (ResManager* manager = ResManager::get()) {
            manager->closeFile(mFile);
        } else {
            delete mFile;
        }
        mFile = nullptr;
    }
    // The flag and the cleared names let closeStream run repeatedly, or after an opening that
    // failed early, without deleting buffers that were never generated.
    if (mBuffersGenerated) {
        gOpenAL.alDeleteBuffers(BufferCount, mBuffers);
        for (ALuint& buffer : mBuffers) {
            buffer = 0;
        }
        mBuffersGenerated = false;
    }
    opened = false;
}
