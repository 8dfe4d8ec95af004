// spkSampleBuffer: the recent history of a constraint, kept at a fixed sample rate so that
// an effect can follow its source with a time lag. spkSampleXfmBuffer holds transforms.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

#include <vector>

class spkSampleBuffer {
public:
    virtual ~spkSampleBuffer() = default;

    // Sizes the buffer for history seconds at rate samples a second; only the first call
    // (while the buffer has no storage) counts.
    virtual void configure(F32 historyTime, U8 sampleRate);

    U32 sampleCount() const { return mSamples; }
    U32 msPerSample() const { return mMsPerSample; }
    U32 spanMs() const { return mSpanMs; }
    bool isConfigured() const { return mSamples != 0; }

protected:
    virtual void allocate(U32 samples) = 0;

    U32 mSamples = 0;
    U32 mSpanMs = 0;
    U32 mMsPerSample = 33;
    U32 mLastElapsedMs = 0;
    U32 mLastStoredMs = 0;
    U32 mStoredCount = 0;
};

class spkSampleXfmBuffer : public spkSampleBuffer {
public:
    // Records the transform at elapsed milliseconds, filling the slots missed since the
    // last record with the same transform; valid false records only the time.
    void record(const Matrix44F& transform, U32 elapsedMs, bool valid);
    // The transform lag seconds ago: the nearer sample's rotation with the translation
    // interpolated between the two samples around that time. Valid only when that much
    // history was recorded; otherwise the oldest sample there is.
    bool lookup(F32 lagSeconds, Matrix44F& out) const;

protected:
    void allocate(U32 samples) override;

private:
    std::vector<Matrix44F> mTransforms;
};
