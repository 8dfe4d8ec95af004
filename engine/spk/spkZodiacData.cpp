// spkZodiacData: fields, the flag word, the texture load and the stream.
#include "spk/spkZodiacData.h"

#include "spk/spkDataStream.h"
#include "spk/spkZodiacList.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"

#include <cmath>

IMPLEMENT_CO_DATABLOCK(spkZodiacData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkZodiacData);

namespace {

const EnumTable::Value BlendValues[] = {
    {spkZodiacData::BlendNormal, "normal"},
    {spkZodiacData::BlendAdditive, "additive"},
    {spkZodiacData::BlendSubtractive, "subtractive"},
};
const EnumTable BlendTable = {3, BlendValues};

// Each bool field and its bit of the flag word.
struct FlagBit {
    bool spkZodiacData::*field;
    U32 bit;
};
const FlagBit FlagBits[] = {
    {&spkZodiacData::showOnTerrain, spkZodiacFlags::showOnTerrain},
    {&spkZodiacData::showOnInteriors, spkZodiacFlags::showOnInteriors},
    {&spkZodiacData::trackOrientConstraint, spkZodiacFlags::trackOrientConstraint},
    {&spkZodiacData::scaleVerticalRange, spkZodiacFlags::scaleVerticalRange},
    {&spkZodiacData::interiorIgnoreVertical, spkZodiacFlags::interiorIgnoreVertical},
    {&spkZodiacData::interiorHorizontalOnly, spkZodiacFlags::interiorHorizontalOnly},
    {&spkZodiacData::interiorIgnoreBackfaces, spkZodiacFlags::interiorIgnoreBackfaces},
    {&spkZodiacData::interiorIgnoreOpaque, spkZodiacFlags::interiorIgnoreOpaque},
    {&spkZodiacData::interiorIgnoreTransparent, spkZodiacFlags::interiorIgnoreTransparent},
};

} // namespace

void spkZodiacData::registerFields() {
    typedef spkZodiacData D;
    Parent::registerFields();
    declareScalarField("texture", TypeFilename, Offset(textureName, D));
    declareScalarField("radius", TypeF32, Offset(radius, D));
    declareScalarField("verticalRange", TypePoint2F, Offset(verticalRange, D));
    declareScalarField("scaleVerticalRange", TypeBool, Offset(scaleVerticalRange, D));
    declareScalarField("startAngle", TypeF32, Offset(startAngle, D));
    declareScalarField("rotationRate", TypeF32, Offset(rotationRate, D));
    declareScalarField("growInTime", TypeF32, Offset(growInTime, D));
    declareScalarField("shrinkOutTime", TypeF32, Offset(shrinkOutTime, D));
    declareScalarField("growthRate", TypeF32, Offset(growthRate, D));
    declareScalarField("color", TypeColorF, Offset(color, D));
    declareField("blend", TypeEnum, Offset(blend, D), 1, &BlendTable);
    declareScalarField("showOnTerrain", TypeBool, Offset(showOnTerrain, D));
    declareScalarField("showOnInteriors", TypeBool, Offset(showOnInteriors, D));
    declareScalarField("trackOrientConstraint", TypeBool, Offset(trackOrientConstraint, D));
    declareScalarField("interiorHorizontalOnly", TypeBool, Offset(interiorHorizontalOnly, D));
    declareScalarField("interiorIgnoreVertical", TypeBool, Offset(interiorIgnoreVertical, D));
    declareScalarField("interiorIgnoreBackfaces", TypeBool, Offset(interiorIgnoreBackfaces, D));
    declareScalarField("interiorIgnoreOpaque", TypeBool, Offset(interiorIgnoreOpaque, D));
    declareScalarField("interiorIgnoreTransparent", TypeBool, Offset(interiorIgnoreTransparent, D));
}

U32 spkZodiacData::computeFlags() const {
    U32 flags = U32(blend) & spkZodiacFlags::BlendMask;
    for (const FlagBit& flag : FlagBits) {
        if (this->*flag.field) {
            flags |= flag.bit;
        }
    }
    return flags;
}

void spkZodiacData::takeFlags(U32 flags) {
    mZodiacFlags = flags;
    blend = S32(flags & spkZodiacFlags::BlendMask);
    for (const FlagBit& flag : FlagBits) {
        this->*flag.field = (flags & flag.bit) != 0;
    }
}

bool spkZodiacData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mZodiacFlags = computeFlags();
    return true;
}

bool spkZodiacData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    if (!server && textureName && textureName[0]) {
        mTexture = TextureHandle(textureName);
    }
    if (verticalRange.x == 0.0f && verticalRange.y == 0.0f) {
        verticalRange.set(radius, radius);
    }
    return true;
}

F32 spkZodiacData::calcRotationAngle(F32 t, F32 speedFactor) const {
    return std::fmod(rotationRate * t * speedFactor + startAngle, 360.0f);
}

void spkZodiacData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    spkWriteText(stream, textureName);
    stream->write(radius);
    stream->write(verticalRange.x);
    stream->write(verticalRange.y);
    stream->write(startAngle);
    stream->write(rotationRate);
    stream->write(growInTime);
    stream->write(shrinkOutTime);
    stream->write(growthRate);
    stream->writeColorF(color);
    stream->write(computeFlags());
}

void spkZodiacData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mTexture = TextureHandle();
    textureName = spkReadText(stream);
    stream->read(&radius);
    stream->read(&verticalRange.x);
    stream->read(&verticalRange.y);
    stream->read(&startAngle);
    stream->read(&rotationRate);
    stream->read(&growInTime);
    stream->read(&shrinkOutTime);
    stream->read(&growthRate);
    stream->readColorF(&color);
    U32 flags = 0;
    if (stream->read(&flags)) {
        takeFlags(flags);
    }
}
