// Light animation steps, the dirty-surface bits and the light mask allocation.
#include "interior/interiorLights.h"

#include "interior/interior.h"
#include "math/mRandom.h"

#include <algorithm>

// ---- BitVector -------------------------------------------------------------------------------

void BitVector::setSize(U32 bits) {
    mBits = bits;
    if (bits == 0) {
        mBytes.clear();
        return;
    }
    // Rounds up to bytes and then to groups of four: 33 bits need 5 bytes and get 8.
    const U32 bytes = ((bits + 7) / 8 + 3) / 4 * 4;
    // Storage that is kept also keeps its old bits, so a caller that needs zeros calls clear()
    // after this. It can be larger than mBits asks for, which is why the bit accessors check
    // against mBits and not against the bytes held.
    if (bytes > mBytes.size()) {
        mBytes.clear();
        mBytes.setSize(bytes);
    }
}

void BitVector::clear() {
    std::fill(mBytes.begin(), mBytes.end(), U8(0));
}

void BitVector::set(U32 bit) {
    if (bit < mBits) {
        // Bit 10 is mask 4 in byte 1.
        mBytes[bit >> 3] |= U8(1u << (bit & 7));
    }
}

void BitVector::unset(U32 bit) {
    if (bit < mBits) {
        mBytes[bit >> 3] &= U8(~(1u << (bit & 7)));
    }
}

bool BitVector::test(U32 bit) const {
    return bit < mBits && (mBytes[bit >> 3] & (1u << (bit & 7))) != 0;
}

// ---- LightMaskAllocator ----------------------------------------------------------------------

U32 LightMaskAllocator::maskForKey(S32 key) const {
    const S32 bits = mLastBit - mFirstBit + 1;
    for (U32 i = 0; i < mKeys.size(); ++i) {
        if (mKeys[i] == key) {
            // The key's position in the list picks its bit, so keys must keep their order once
            // masks are in use. With bits 3 to 5, the keys at positions 0 and 3 both get bit 3. Of
            // duplicate keys the first one decides.
            return 1u << (mFirstBit + S32(i) % bits);
        }
    }
    return 0;
}

Vector<S32> LightMaskAllocator::group(S32 bit) const {
    Vector<S32> keys;
    const U32 bits = U32(mLastBit - mFirstBit + 1);
    if (bit < mFirstBit || bit > mLastBit) {
        return keys;
    }
    // The inverse of maskForKey: positions that differ by a multiple of the bit count share a bit,
    // so the walk starts at the bit's own offset and strides by that count.
    for (U32 i = U32(bit - mFirstBit); i < mKeys.size(); i += bits) {
        keys.pushBack(mKeys[i]);
    }
    return keys;
}

// ---- Light steps -----------------------------------------------------------------------------

namespace {

U8 blend(U8 from, U8 to, F32 x) {
    // The added half rounds to nearest when the cast truncates: halfway from 0 to 255 gives 128,
    // not 127.
    const F32 value = (1.0f - x) * F32(from) + x * F32(to) + 0.5f;
    return U8(std::clamp(value, 0.0f, 255.0f));
}

ColorI stateColor(const Interior::LightState& state) {
    return ColorI(state.red, state.green, state.blue, 255);
}

ColorI blendStates(const Interior::LightState& from, const Interior::LightState& to, F32 x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return ColorI(blend(from.red, to.red, x), blend(from.green, to.green, x),
                  blend(from.blue, to.blue, x), 255);
}

// The last state (after the first) whose active time, and every one before it, is not
// later than time.
U32 searchState(const Interior::LightState* states, U32 count, U64 time) {
    // The states must be in ascending time order, as the scan stops at the first later one. With
    // times 0, 100 and 250, time 99 gives state 0 and time 100 gives state 1.
    U32 found = 0;
    for (U32 i = 1; i < count && states[i].activeTime <= time; ++i) {
        found = i;
    }
    return found;
}

void ramp(const Interior::AnimatedLight& info, const Interior::LightState* states,
          InstanceLight& light, U32 elapsedMs) {
    // Summed in 64 bits so that a large step cannot wrap, then held at the duration: a ramp runs
    // once and stays at its end.
    light.time = U32(std::min<U64>(U64(light.time) + elapsedMs, info.duration));
    light.currentState = searchState(states, info.stateCount, light.time);
    const Interior::LightState& current = states[light.currentState];
    if (light.currentState + 1 >= info.stateCount) {
        light.color = stateColor(current);
        return;
    }
    const Interior::LightState& next = states[light.currentState + 1];
    const F32 span = F32(next.activeTime) - F32(current.activeTime);
    // States at 0 and 200 with the time at 50 give x = 0.25. Two states at the same time would
    // divide by zero, so they give 0.
    const F32 x = span > 0.0f ? (F32(light.time) - F32(current.activeTime)) / span : 0.0f;
    light.color = blendStates(current, next, x);
}

void loop(const Interior::AnimatedLight& info, const Interior::LightState* states,
          InstanceLight& light, U32 elapsedMs) {
    if (info.duration == 0) {
        return;
    }
    light.time = U32((U64(light.time) + elapsedMs) % info.duration);
    light.currentState = searchState(states, info.stateCount, light.time);
    const Interior::LightState& current = states[light.currentState];
    const bool last = light.currentState + 1 >= info.stateCount;
    const Interior::LightState& next = last ? states[0] : states[light.currentState + 1];
    // The last state blends back into the first over what is left of the duration: with a duration
    // of 1000 and the last state at 800, time 900 is halfway back.
    const F32 span = last ? F32(info.duration) - F32(current.activeTime)
                          : F32(next.activeTime) - F32(current.activeTime);
    const F32 x = span > 0.0f ? (F32(light.time) - F32(current.activeTime)) / span : 0.0f;
    light.color = blendStates(current, next, x);
}

void flicker(const Interior::AnimatedLight& info, const Interior::LightState* states,
             InstanceLight& light, U32 elapsedMs, std::unique_ptr<MRandomLCG>& random) {
    if (info.stateCount < 2) {
        return;
    }
    const U64 time = U64(light.time) + elapsedMs;
    // The second state's time is the interval between picks; until it has passed, colour and state
    // stay as they are.
    if (time < states[1].activeTime) {
        light.time = U32(time);
        return;
    }
    light.time = 0;
    if (!random) {
        random.reset(new MRandomLCG);
    }
    // A random moment of the cycle is drawn, both ends included, so a state that covers more of
    // the duration is picked more often. The same state may come up again. The 64-bit sum keeps
    // the divisor above zero for every duration.
    const U64 pick = U64(random->nextRaw()) % (U64(info.duration) + 1);
    light.currentState = searchState(states, info.stateCount, pick);
    light.color = stateColor(states[light.currentState]);
}

} // namespace

void advanceInteriorLight(const Interior& level, U32 lightIndex, InstanceLight& light,
                          U32 elapsedMs, std::unique_ptr<MRandomLCG>& flickerRandom) {
    if (lightIndex >= level.animatedLights.size()) {
        return;
    }
    const Interior::AnimatedLight& info = level.animatedLights[lightIndex];
    if (info.stateCount == 0) {
        return;
    }
    // From here on, state indices count from the light's own first state, not from the start of
    // the level's list.
    const Interior::LightState* states = &level.lightStates[info.stateIndex];
    switch (info.flags & 0x7) {
    case 0:
        ramp(info, states, light, elapsedMs);
        break;
    case 2:
    case 3:
        loop(info, states, light, elapsedMs);
        break;
    case 4:
    case 5:
        flicker(info, states, light, elapsedMs, flickerRandom);
        break;
    default:
        break;
    }
}
