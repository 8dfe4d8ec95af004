// The running state of an interior's animated lights per placed instance and detail level,
// the dirty-surface bits their changes leave for the light-map redraw, and the allocation
// of the update-mask bits that carry the switched lights to clients.
#pragma once

#include "core/vector.h"
#include "math/mColor.h"
#include "platform/types.h"

#include <memory>

class Interior;
class MRandomLCG;

// A fixed number of bits in bytes; the storage is the byte count rounded up to whole words.
class BitVector {
public:
    // Keeps the storage when it is large enough; 0 bits frees it.
    void setSize(U32 bits);
    U32 getSize() const { return mBits; }
    U32 storageBytes() const { return U32(mBytes.size()); }
    void clear();
    void set(U32 bit);
    void unset(U32 bit);
    bool test(U32 bit) const;

private:
    U32 mBits = 0;
    Vector<U8> mBytes;
};

struct InstanceLight {
    U32 currentState = 0; // relative to the light's first state
    U32 time = 0;         // milliseconds
    ColorI color = ColorI(0, 0, 0, 255);
    U8 active = 0;
    U8 alarm = 0;
};

struct LightStateEntry {
    ColorI color = ColorI(0, 0, 0, 0);
    const U8* intensityMap = nullptr;
    U8 alarm = 0;
};

struct InstanceLightSet {
    Vector<InstanceLight> lights;
    Vector<LightStateEntry> entries;
    BitVector dirtySurfaces;
};

// One step of an animated light of the level by elapsed milliseconds, by its type: ramp,
// loop or flicker (others stay). A light without states, a loop of duration 0 and a flicker
// of fewer than two states stay as they are. The flicker generator is made on first use.
void advanceInteriorLight(const Interior& level, U32 lightIndex, InstanceLight& light,
                          U32 elapsedMs, std::unique_ptr<MRandomLCG>& flickerRandom);

// Update-mask bits firstBit..lastBit handed round robin to keys (level << 16 | light).
class LightMaskAllocator {
public:
    LightMaskAllocator(S32 firstBit, S32 lastBit) : mFirstBit(firstBit), mLastBit(lastBit) {}

    static S32 keyOf(U32 level, U32 light) { return S32(level << 16 | light); }
    void addKey(S32 key) { mKeys.pushBack(key); }
    // 0 for an unknown key.
    U32 maskForKey(S32 key) const;
    // The keys sharing bit, in the order they were added.
    Vector<S32> group(S32 bit) const;
    S32 firstBit() const { return mFirstBit; }
    S32 lastBit() const { return mLastBit; }

private:
    Vector<S32> mKeys;
    S32 mFirstBit;
    S32 mLastBit;
};
