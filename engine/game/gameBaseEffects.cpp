// GameBase: the seven timed effect channels, their expiry, their bits in ghost updates, the
// callbacks a ghost's script receives, and the "oe_" script methods.
#include "game/gameBase.h"

#include "console/callStack.h"
#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformString.h"

#include <cmath>

namespace {

// The step of a 16-bit unit float: smaller float differences are no change.
constexpr F32 FloatParamEpsilon = 1.0f / 65535.0f;
// Timing moves of at most this are no change.
constexpr S32 TimingThresholdMs = 20;
// With MaxTimeTensMs at 1023 this lets a time travel up to 10.23 s before or after now.
constexpr S32 TimeUnitMs = 10;
constexpr U32 CallStackSize = 1024;
constexpr U32 HighestChannel = GameBase::EffectChannelCount - 1;
constexpr U32 HighestParam = GameBase::OrblyEffect::ParamCount - 1;

// Tens of ms from now, held to what 11 bits of sign and magnitude carry.
S32 relativeTime(U32 timeMs, U32 nowMs, const char* name, bool* warned) {
    // The unsigned difference read as signed puts past times below zero, also across a clock wrap.
    // Division drops the remainder towards zero: 2509 ms ahead becomes 250 and 15 ms ago becomes
    // -1.
    const S32 tens = S32(timeMs - nowMs) / TimeUnitMs;
    const S32 limit = GameBase::OrblyEffect::MaxTimeTensMs;
    if (tens >= -limit && tens <= limit) {
        return tens;
    }
    // With a warned flag the message appears once until the flag is cleared; with null it appears
    // at each pack that is out of range.
    if (!warned || !*warned) {
        Con::logWarning("%s() - %s = %d out of range: [%d, %d]",
                        "GameBase::OrblyEffect::packUpdate", name, tens, -limit, limit);
        if (warned) {
            *warned = true;
        }
    }
    // An out-of-range time is still sent, at the nearest limit: 15000 ms ahead is 1500 units and
    // goes out as 1023.
    return tens < 0 ? -limit : limit;
}

// Floats are compared with a tolerance because they arrive rounded to 16 bits; integers arrive
// exactly, so any difference counts.
bool paramsDiffer(const GameBase::OrblyEffect& a, const GameBase::OrblyEffect& b) {
    for (U32 i = 0; i < GameBase::OrblyEffect::ParamCount; ++i) {
        if (std::fabs(a.floatParams[i] - b.floatParams[i]) > FloatParamEpsilon ||
            a.intParams[i] != b.intParams[i]) {
            return true;
        }
    }
    return false;
}

// Received times are rebuilt from the reader's clock and rounded to 10 ms, so an unchanged effect
// can shift a little between updates. A shift of 20 ms still counts as the same timing, 21 ms does
// not.
bool timingDiffers(const GameBase::OrblyEffect& a, const GameBase::OrblyEffect& b) {
    const S32 begin = S32(a.timeBeginMs - b.timeBeginMs);
    const S32 finish = S32(a.timeFinishMs - b.timeFinishMs);
    return std::abs(begin) > TimingThresholdMs || std::abs(finish) > TimingThresholdMs;
}

} // namespace

// ---- One channel ----------------------------------------------------------------------------

void GameBase::OrblyEffect::reset() {
    type = 0;
    active = false;
    timeBeginMs = 0;
    timeFinishMs = 0;
    for (U32 i = 0; i < ParamCount; ++i) {
        floatParams[i] = 0.0f;
        intParams[i] = 0;
    }
    // The next effect to use this channel may then warn about its begin time again.
    warnedBegin = false;
}

// The signed difference keeps the answer right when the clock wraps: finish 0xFFFFFFF0 and now 5
// give 21, so expired. A finish time equal to now has expired too.
bool GameBase::OrblyEffect::hasExpired(U32 nowMs) const {
    return active && S32(nowMs - timeFinishMs) >= 0;
}

// The order and widths here must match read exactly, since the stream carries no markers between
// values. An inactive channel costs a single bit.
void GameBase::OrblyEffect::pack(BitStream* stream, U32 nowMs) {
    if (!stream->writeBool(active)) {
        return;
    }
    stream->writeUnsigned(type, TypeBits);
    stream->writeSignMagnitude(relativeTime(timeBeginMs, nowMs, "dTimeBegin ", &warnedBegin),
                               TimeBits);
    stream->writeSignMagnitude(relativeTime(timeFinishMs, nowMs, "dTimeFinish", nullptr), TimeBits);
    for (F32 value : floatParams) {
        // A value this close to zero is left out and read back as exactly 0, at the cost of one
        // flag bit.
        if (stream->writeBool(std::fabs(value) > FloatParamEpsilon)) {
            stream->writeUnitFloat(value, FloatParamBits);
        }
    }
    for (S32 value : intParams) {
        if (stream->writeBool(value != 0)) {
            stream->writeSignMagnitude(value, IntParamBits);
        }
    }
}

// Leaves owner and channel as they were, so unpackEffects fills them in on its temporary records
// before storing them.
void GameBase::OrblyEffect::read(BitStream* stream, U32 nowMs) {
    reset();
    active = stream->readBool();
    if (!active) {
        return;
    }
    type = stream->readUnsigned(TypeBits);
    // Times are rebuilt against the reader's own clock, so the two sides need not share one. For
    // -250 units the product is -2500, and the unsigned addition wraps to 2500 ms before now.
    timeBeginMs = nowMs + U32(stream->readSignMagnitude(TimeBits) * TimeUnitMs);
    timeFinishMs = nowMs + U32(stream->readSignMagnitude(TimeBits) * TimeUnitMs);
    for (F32& value : floatParams) {
        value = stream->readBool() ? stream->readUnitFloat(FloatParamBits) : 0.0f;
    }
    for (S32& value : intParams) {
        value = stream->readBool() ? stream->readSignMagnitude(IntParamBits) : 0;
    }
}

void GameBase::OrblyEffect::raiseChange(const OrblyEffect& before) const {
    if (!owner->isProperlyAdded()) {
        return; // no script object yet
    }
    const Con::NumberText channelText{U32(channel)};
    // The 3 counts the method name and its two arguments, the channel and the type, both passed as
    // text.
    const auto call = [&](const char* method, U32 effectType) {
        const Con::NumberText typeText{U32(effectType)};
        Con::executeObjectMethod(owner, 3, method, channelText.text, typeText.text);
    };
    if (!before.active && !active) {
        return;
    }
    if (!before.active) {
        call("oe_OnActivate", type);
    } else if (!active) {
        call("oe_OnDeactivate", type);
    } else if (before.type != type) {
        // A replaced type is reported as an end and a start, in that order, so script can release
        // the old effect before it sets up the new one.
        call("oe_OnDeactivate", before.type);
        call("oe_OnActivate", type);
    } else if (paramsDiffer(before, *this)) {
        call("oe_OnChangedParams", type);
    } else if (timingDiffers(before, *this)) {
        call("oe_OnChangedTiming", type);
    } else {
        // Reached by a channel that was sent without a noticeable change. This is ordinary,
        // because one dirty bit covers all the channels: starting an effect on channel 2 also
        // resends a running channel 0.
        call("oe_OnChangedUnknown", type);
    }
}

// ---- The object's channels --------------------------------------------------------------

S32 GameBase::beginEffect(U32 type, U32 durationMs) {
    markEffectsChanged();
    for (OrblyEffect& effect : mEffects) {
        if (effect.active) {
            continue;
        }
        effect.reset();
        effect.active = true;
        // Only the bits that travel are kept, so server and ghost hold the same type: 300 becomes
        // 44.
        effect.type = type & ((1u << OrblyEffect::TypeBits) - 1);
        effect.timeBeginMs = Sim::currentTime();
        effect.timeFinishMs = effect.timeBeginMs + durationMs;
        return S32(effect.channel);
    }
    return -1;
}

void GameBase::tick(const MoveCommand* move) {
    const U32 now = Sim::currentTime();
    for (OrblyEffect& effect : mEffects) {
        // Freeing the channel makes it available to beginEffect again, and the mark sends the
        // change to the ghosts.
        if (effect.hasExpired(now)) {
            effect.reset();
            markEffectsChanged();
        }
    }
}

void GameBase::packEffects(U32 mask, BitStream* stream) {
    if (!stream->writeBool((mask & TimedEffectsMask) != 0)) {
        return;
    }
    // Read once so that all channels are packed relative to the same moment.
    const U32 now = Sim::currentTime();
    for (OrblyEffect& effect : mEffects) {
        effect.pack(stream, now);
    }
}

// All seven channels are read before any changes: a cut update changes nothing.
void GameBase::unpackEffects(BitStream* stream) {
    if (!stream->readBool()) {
        return;
    }
    const U32 now = Sim::currentTime();
    // Temporary records, so that the stream's error state can be checked before mEffects is
    // touched.
    OrblyEffect received[EffectChannelCount];
    for (OrblyEffect& effect : received) {
        effect.read(stream, now);
    }
    if (stream->hasError()) {
        return;
    }
    for (U32 i = 0; i < EffectChannelCount; ++i) {
        // Copied because the next assignment overwrites the record that raiseChange has to compare
        // with.
        const OrblyEffect before = mEffects[i];
        // Set before the copy below, which replaces the whole record; otherwise the stored channel
        // would have a null owner, and raiseChange uses it at once.
        received[i].owner = this;
        received[i].channel = i;
        mEffects[i] = received[i];
        // Runs script with this channel already updated while higher channels still hold their
        // previous state.
        mEffects[i].raiseChange(before);
    }
}

// ---- Script methods -----------------------------------------------------------------------

namespace {

// Taking the array by reference fixes its size in the type, so a shorter buffer does not compile.
const char* callStack(char (&buffer)[CallStackSize]) {
    return Con::getCallStackString(-1, buffer, CallStackSize);
}

// The channel of a script call, or null (with its error) when it is out of range or free.
GameBase::OrblyEffect* activeChannel(GameBase* object, const char* operation, const char* text) {
    const S32 channel = stringToInt(text);
    char stack[CallStackSize];
    // The sign is tested before the cast, which would turn -1 into a huge channel number.
    if (channel < 0 || U32(channel) > HighestChannel) {
        Con::logError("%s() - channel %d is out of range [0, %d]. %s", operation, channel,
                      S32(HighestChannel), callStack(stack));
        return nullptr;
    }
    GameBase::OrblyEffect& effect = object->effectChannel(U32(channel));
    if (!effect.active) {
        Con::logError("%s() - channel %d is not active. %s", operation, channel, callStack(stack));
        return nullptr;
    }
    // Points into the object's own array, so it must not outlive the object.
    return &effect;
}

// Writes param only on success; on failure it logs the error under the calling operation's name.
bool paramNumber(const char* operation, const char* text, U32* param) {
    const S32 number = stringToInt(text);
    if (number < 0 || U32(number) > HighestParam) {
        char stack[CallStackSize];
        Con::logError("%s() - paramNum %d is out of range [0, %d]. %s", operation, number,
                      S32(HighestParam), callStack(stack));
        return false;
    }
    *param = U32(number);
    return true;
}

} // namespace

// The optional fourth argument is the duration in ms.
ConsoleMethod(GameBase, oe_Begin, S32, 3, 4, "(type [, durationMs])") {
    const S32 duration =
        argc > 3 ? stringToInt(argv[3]) : S32(GameBase::OrblyEffect::DefaultDurationMs);
    // A duration of zero or less becomes 0, which makes the finish time equal the begin time, so
    // the effect ends at the object's next tick. The result is -1 when no channel is free.
    return object->beginEffect(U32(stringToInt(argv[2])), duration > 0 ? U32(duration) : 0);
}

ConsoleMethod(GameBase, oe_Stop, void, 3, 3, "(channel)") {
    if (GameBase::OrblyEffect* effect = activeChannel(object, "GameBase::oe_Stop", argv[2])) {
        effect->reset();
        object->markEffectsChanged();
    }
}

ConsoleMethod(GameBase, oe_SetTimeRemaining, void, 4, 4, "(channel, ms)") {
    GameBase::OrblyEffect* effect = activeChannel(object, "GameBase::oe_SetTimeRemaining", argv[2]);
    if (effect) {
        // Counted from now, not from the begin time, which stays as it is. A negative value wraps
        // to a time in the past, for example -100 to 100 ms ago, and the next tick ends the
        // effect.
        effect->timeFinishMs = Sim::currentTime() + U32(stringToInt(argv[3]));
        object->markEffectsChanged();
    }
}

// Values outside their range are reported and refused: stored, they would not survive the
// transfer, and server and client would differ.
ConsoleMethod(GameBase, oe_SetParamF32, void, 5, 5, "(channel, paramNum, value)") {
    const char* operation = "GameBase::oe_SetParamF32";
    GameBase::OrblyEffect* effect = activeChannel(object, operation, argv[2]);
    U32 param = 0;
    // The parameter is checked only if the channel was accepted, so a bad call logs one error, not
    // two.
    if (!effect || !paramNumber(operation, argv[3], &param)) {
        return;
    }
    const F32 value = stringToFloat(argv[4]);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(value >= 0.0f && value <= 1.0f)) {
        char stack[CallStackSize];
        Con::logError("%s() - value %f is out of range [0.0, 1.0]. %s", operation, F64(value),
                      callStack(stack));
        return;
    }
    effect->floatParams[param] = value;
    object->markEffectsChanged();
}

ConsoleMethod(GameBase, oe_SetParamS32, void, 5, 5, "(channel, paramNum, value)") {
    const char* operation = "GameBase::oe_SetParamS32";
    GameBase::OrblyEffect* effect = activeChannel(object, operation, argv[2]);
    U32 param = 0;
    if (!effect || !paramNumber(operation, argv[3], &param)) {
        return;
    }
    const S32 limit = GameBase::OrblyEffect::MaxIntParam;
    const S32 value = stringToInt(argv[4]);
    // The range is symmetric because 16 bits of sign and magnitude leave 15 for the magnitude:
    // -32767 is accepted and -32768 refused.
    if (value < -limit || value > limit) {
        char stack[CallStackSize];
        Con::logError("%s() - value %d is out of range [%d, %d]. %s", operation, value, -limit,
                      limit, callStack(stack));
        return;
    }
    effect->intParams[param] = value;
    object->markEffectsChanged();
}
