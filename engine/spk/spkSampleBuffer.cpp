// Sample buffers: sizing, recording at whole-sample times and the lagged lookup.
#include "spk/spkSampleBuffer.h"

#include <algorithm>
#include <cmath>

// Takes effect once; later calls change nothing. A history of 1.5 seconds at rate 10 gives 15 + 1
// = 16 samples of 100 ms, a span of 1600 ms. Both divisions round up, so rate 30 gives 34 ms per
// sample.
void spkSampleBuffer::configure(F32 historyTime, U8 sampleRate) {
    if (isConfigured()) {
        return;
    }
    const U32 rate = std::max<U32>(sampleRate, 1); // a zero rate would divide by zero
    const F32 time = std::max(historyTime, 0.0f);
    mSamples = U32(std::ceil(F32(rate) * time)) + 1;
    mMsPerSample = U32(std::ceil(1000.0f / F32(rate)));
    mSpanMs = mSamples * mMsPerSample;
    allocate(mSamples);
}

void spkSampleXfmBuffer::allocate(U32 samples) {
    mTransforms.assign(samples, Matrix44F());
}

void spkSampleXfmBuffer::record(const Matrix44F& transform, U32 elapsedMs, bool valid) {
    // Kept even for an invalid transform, because lookup() measures its lag back from this time.
    mLastElapsedMs = elapsedMs;
    if (!valid || !isConfigured()) {
        return;
    }
    // Slots number absolute time and wrap only when indexing; mStoredCount is the next slot to
    // fill. With 100 ms samples and a count of 3, 620 ms fills slots 3 to 6. A second record
    // within a filled slot is ignored.
    const U32 slot = elapsedMs / mMsPerSample;
    if (slot < mStoredCount) {
        return;
    }
    mLastStoredMs = elapsedMs;
    // Slots missed since the last record take the same transform; at most a whole buffer.
    if (slot - mStoredCount >= mSamples) {
        mStoredCount = slot + 1 - mSamples;
    }
    while (mStoredCount <= slot) {
        mTransforms[mStoredCount % mSamples] = transform;
        ++mStoredCount;
    }
}

// With 100 ms samples and 620 ms recorded, a lag of 0.25 seconds gives position 3.7: the
// translation lies 70% of the way from slot 3 to 4, while the rotation is taken whole from the
// nearer slot, 4. A lag beyond the available time is shortened and returns false, though out is
// still written.
bool spkSampleXfmBuffer::lookup(F32 lagSeconds, Matrix44F& out) const {
    if (!isConfigured()) {
        return false;
    }
    const F32 available = F32(std::min(mLastElapsedMs, mSpanMs));
    const F32 wantedMs = std::max(lagSeconds, 0.0f) * 1000.0f;
    bool valid = wantedMs <= available;
    const F32 lagMs = std::min(available, wantedMs);
    const F32 position = (F32(mLastElapsedMs) - lagMs) / F32(mMsPerSample);
    const U32 i = U32(position);
    const U32 j = mLastStoredMs / mMsPerSample;
    const Matrix44F* first = &mTransforms[i % mSamples];
    const Matrix44F* second = first;
    F32 t = 0.0f;
    if (i < j) {
        second = &mTransforms[(i + 1) % mSamples];
        t = position - F32(i);
    } else {
        valid = valid && i == j;
    }
    out = t < 0.5f ? *first : *second;
    Point3F a;
    Point3F b;
    first->getColumn(3, a);
    second->getColumn(3, b);
    out.setColumn(3, a + (b - a) * t);
    return valid;
}
