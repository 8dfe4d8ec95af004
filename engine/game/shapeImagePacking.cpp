// ShapeBaseImageData: the states of its stream to clients. Each named state travels as one
// record, transitions as (index + 1) in 5 bits and optional values behind flags against a
// default state.
#include "game/shapeImage.h"

#include "audio/audioProfile.h"
#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/particleEmitterData.h"

using namespace DataBlockWire;

namespace {

void shapeImagePackingWriteChangedFloat(BitStream* stream, F32 value, F32 standard) {
    if (stream->writeBool(value != standard)) {
        stream->write(value);
    }
}

F32 shapeImagePackingReadChangedFloat(BitStream* stream, F32 standard) {
    F32 value = standard;
    if (stream->readBool()) {
        stream->read(&value);
    }
    return value;
}

void writeSequence(BitStream* stream, S32 sequence) {
    if (stream->writeBool(sequence != -1)) {
        stream->writeSignMagnitude(sequence, ShapeBaseImageData::SequenceIndexBits);
    }
}

S32 readSequence(BitStream* stream) {
    return stream->readBool() ? stream->readSignMagnitude(ShapeBaseImageData::SequenceIndexBits)
                              : -1;
}

// A value past its table reads as the table's first (Ignore or NoRecoil).
S32 readEnum(BitStream* stream, S32 count) {
    const S32 value = S32(stream->readUnsigned(ShapeBaseImageData::StateEnumBits));
    return value < count ? value : 0;
}

StringTableEntry readText(BitStream* stream, bool caseSensitive) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, caseSensitive);
}

// The eleven transitions in the order of the stream.
const S32* transitionSlot(const ShapeBaseImageData::StateData::Transitions& t, U32 index) {
    const S32* const slots[] = {&t.loaded[0],  &t.loaded[1],  &t.ammo[0], &t.ammo[1],
                                &t.target[0],  &t.target[1],  &t.wet[0],  &t.wet[1],
                                &t.trigger[0], &t.trigger[1], &t.timeout};
    return slots[index];
}
S32* transitionSlot(ShapeBaseImageData::StateData::Transitions& t, U32 index) {
    return const_cast<S32*>(
        transitionSlot(static_cast<const ShapeBaseImageData::StateData::Transitions&>(t), index));
}
constexpr U32 TransitionCount = 11;

} // namespace

void ShapeBaseImageData::packState(BitStream* stream, const StateData& s) {
    static const StateData standard;
    stream->writeSizedString(s.name);
    for (U32 i = 0; i < TransitionCount; ++i) {
        stream->writeUnsigned(U32(*transitionSlot(s.transition, i) + 1), StateIndexBits);
    }
    shapeImagePackingWriteChangedFloat(stream, s.timeoutValue, standard.timeoutValue);
    stream->writeBool(s.waitForTimeout);
    stream->writeBool(s.fire);
    stream->writeBool(s.ejectShell);
    stream->writeBool(s.scaleAnimation);
    stream->writeBool(s.direction);
    shapeImagePackingWriteChangedFloat(stream, s.energyDrain, standard.energyDrain);
    stream->writeUnsigned(U32(s.loaded), StateEnumBits);
    stream->writeUnsigned(U32(s.spin), StateEnumBits);
    stream->writeUnsigned(U32(s.recoil), StateEnumBits);
    writeSequence(stream, s.sequence);
    writeSequence(stream, s.sequenceVis);
    stream->writeBool(s.flashSequence);
    stream->writeBool(s.ignoreLoadedForReady);
    const SimObjectId emitter = s.emitter ? s.emitter->getId() : s.emitterId;
    if (stream->writeBool(isSentId(emitter))) {
        writeId(stream, emitter);
        stream->write(s.emitterTime);
        stream->write(s.emitterNode);
    }
    writeReference(stream, s.sound, s.soundId);
}

void ShapeBaseImageData::unpackState(BitStream* stream, StateData& s) {
    static const StateData standard;
    s.name = readText(stream, true);
    for (U32 i = 0; i < TransitionCount; ++i) {
        *transitionSlot(s.transition, i) = S32(stream->readUnsigned(StateIndexBits)) - 1;
    }
    s.timeoutValue = shapeImagePackingReadChangedFloat(stream, standard.timeoutValue);
    s.waitForTimeout = stream->readBool();
    s.fire = stream->readBool();
    s.ejectShell = stream->readBool();
    s.scaleAnimation = stream->readBool();
    s.direction = stream->readBool();
    s.energyDrain = shapeImagePackingReadChangedFloat(stream, standard.energyDrain);
    s.loaded = readEnum(stream, Empty + 1);
    s.spin = readEnum(stream, FullSpeed + 1);
    s.recoil = readEnum(stream, HeavyRecoil + 1);
    s.sequence = readSequence(stream);
    s.sequenceVis = readSequence(stream);
    s.flashSequence = stream->readBool();
    s.ignoreLoadedForReady = stream->readBool();
    if (stream->readBool()) {
        s.emitterId = readId(stream);
        stream->read(&s.emitterTime);
        stream->read(&s.emitterNode);
    }
    s.soundId = readReference(stream);
}

void ShapeBaseImageData::packStates(BitStream* stream) {
    for (const StateData& s : state) {
        if (stream->writeBool(s.name && s.name[0])) {
            packState(stream, s);
        }
    }
}

void ShapeBaseImageData::unpackStates(BitStream* stream) {
    for (StateData& s : state) {
        s = StateData();
        if (stream->readBool()) {
            unpackState(stream, s);
        }
    }
}
