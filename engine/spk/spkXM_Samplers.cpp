// The height and spectrum samplers and their datablocks.
#include "spk/spkXM_Samplers.h"

#include "console/callbackText.h"
#include "spk/spkConstraint.h"
#include "spk/spkEffectWrapper.h"

#include "audio/fmodRadio.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"

#include <algorithm>
#include <cstdio>

// Drives an effect's live scale, fade and colour from outside values and leaves the position,
// orientation and scale passed in unchanged. The height sampler compares the effect's height with
// its position constraint, and the spectrum sampler reads the bands of the playing sound. Both
// write their results on each call to named fields of the wrapper, as text. The datablocks
// register, send and read their settings through one field table each.
IMPLEMENT_CO_DATABLOCK(spkXM_HeightSamplerData);
IMPLEMENT_CO_DATABLOCK(spkXM_SpectrumSamplerData);

namespace {

// The wrapper's fields are set by name from text, so the number is formatted first. The buffer is
// a local that lasts until the assignment returns.
void assignNumber(spkEffectWrapper* wrapper, const char* field, F32 value) {
    const Con::NumberText text{value};
    wrapper->assignFieldByName(field, text.text);
}

} // namespace

void spkXM_HeightSampler::applyModifier(F32, F32, Point3F& position, Matrix44F&, Point3F&,
                                        Point3F&) {
    spkConstraint* constraint = positionConstraint();
    // Without a constraint nothing is assigned, so both factors keep their last values.
    if (!constraint) {
        return;
    }
    Point3F anchor;
    constraint->getPosition(anchor);
    // Only an anchor above the effect makes a gap; level with it or below counts as 0 and gives
    // the full factor of 1.
    const F32 gap = anchor.z > position.z ? anchor.z - position.z : 0.0f;
    // The factor falls by 2 for each unit of gap: 0.25 gives 0.5, and 0.5 or more gives 0.
    const F32 factor = std::clamp(1.0f - 2.0f * gap, 0.0f, 1.0f);
    assignNumber(mWrapper, "liveScaleFactor", factor);
    assignNumber(mWrapper, "liveFadeFactor", factor);
}

void spkXM_SpectrumSampler_0::applyModifier(F32, F32, Point3F&, Matrix44F&, Point3F&,
                                            Point3F&) {
    const F32 bass = fmodGetSpectrumBand(0);
    const F32 middle =
        (fmodGetSpectrumBand(2) + fmodGetSpectrumBand(3) + fmodGetSpectrumBand(4)) * 0.33333334f;
    // Takes the loudest of the even bands from 0 to 78. Starting from 0 means the scale factor set
    // below is never less than 1.
    F32 peak = 0.0f;
    for (S32 band = 0; band < 80; band += 2) {
        peak = std::max(peak, fmodGetSpectrumBand(band));
    }
    char colour[64];
    // Bass moves the colour from red to blue and the middle bands set green: a bass of 0.25 and a
    // middle of 0.5 give "0.75 0.5 0.25 1". A finite float takes at most 12 characters with %g, so
    // four of them with their spaces fit the buffer.
    snprintf(colour, sizeof(colour), "%g %g %g %g", 1.0f - bass, middle, bass, 1.0f);
    mWrapper->assignFieldByName("liveColor", colour);
    assignNumber(mWrapper, "liveColorFactor", 1.0f);
    assignNumber(mWrapper, "liveScaleFactor", 1.0f + peak);
}

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkXM_HeightSamplerDataFields[] = {
    dataBlockField("aimZOnly", TypeBool, Offset(aimZOnly, spkXM_HeightSamplerData))
        .sent(W::BoolByte, 1),
};

const DataBlockFieldList SpkXM_HeightSamplerDataFieldList =
    dataBlockFieldList(SpkXM_HeightSamplerDataFields);

} // namespace

void spkXM_HeightSamplerData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_HeightSamplerDataFieldList);
}

void spkXM_HeightSamplerData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_HeightSamplerDataFieldList, this, stream);
}

// The parent's part comes first, as in packToStream, or the flag would be read from the parent's
// bytes.
void spkXM_HeightSamplerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_HeightSamplerDataFieldList, this, stream);
}

spkXM_Base* spkXM_HeightSamplerData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_HeightSampler(wrapper, this);
}

namespace {

// The style travels as a whole word.
const DataBlockField SpkXM_SpectrumSamplerDataFields[] = {
    dataBlockField("style", TypeBool, Offset(style, spkXM_SpectrumSamplerData))
        .sent(W::BoolWord, 1),
};

const DataBlockFieldList SpkXM_SpectrumSamplerDataFieldList =
    dataBlockFieldList(SpkXM_SpectrumSamplerDataFields);

} // namespace

// The table registered here also drives the packing and unpacking below, so a change to its rows
// can alter the stream, and both ends must then have the same table.
void spkXM_SpectrumSamplerData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkXM_SpectrumSamplerDataFieldList);
}

void spkXM_SpectrumSamplerData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkXM_SpectrumSamplerDataFieldList, this, stream);
}

void spkXM_SpectrumSamplerData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkXM_SpectrumSamplerDataFieldList, this, stream);
}

spkXM_Base* spkXM_SpectrumSamplerData::createModifier(spkEffectWrapper* wrapper, bool) {
    return new spkXM_SpectrumSampler_0(wrapper, this);
}
