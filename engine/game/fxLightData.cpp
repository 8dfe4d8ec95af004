// fxLightData: fields and the datablock stream.
#include "game/fxLightData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

IMPLEMENT_CO_DATABLOCK(fxLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(fxLightData);

namespace {

const char* const DefaultKeys = "AZA";

} // namespace

fxLightData::fxLightData() {
    flareBitmap = internString("");
    const StringTableEntry keys = internString(DefaultKeys);
    redKeys = greenKeys = blueKeys = keys;
    brightnessKeys = radiusKeys = offsetKeys = rotationKeys = keys;
}

void fxLightData::registerFields() {
    Parent::registerFields();
    auto field = [](const char* name, S32 type, U32 offset) {
        declareScalarField(name, type, offset);
    };
    field("LightOn", TypeBool, Offset(lightOn, fxLightData));
    field("Radius", TypeF32, Offset(radius, fxLightData));
    field("Brightness", TypeF32, Offset(brightness, fxLightData));
    field("Colour", TypeColorF, Offset(colour, fxLightData));
    field("FlareOn", TypeBool, Offset(flareOn, fxLightData));
    field("FlareTP", TypeBool, Offset(flareTP, fxLightData));
    field("FlareBitmap", TypeFilename, Offset(flareBitmap, fxLightData));
    field("FlareColour", TypeColorF, Offset(flareColour, fxLightData));
    field("ConstantSizeOn", TypeBool, Offset(constantSizeOn, fxLightData));
    field("ConstantSize", TypeF32, Offset(constantSize, fxLightData));
    field("NearSize", TypeF32, Offset(nearSize, fxLightData));
    field("FarSize", TypeF32, Offset(farSize, fxLightData));
    field("NearDistance", TypeF32, Offset(nearDistance, fxLightData));
    field("FarDistance", TypeF32, Offset(farDistance, fxLightData));
    field("FadeTime", TypeF32, Offset(fadeTime, fxLightData));
    field("BlendMode", TypeS32, Offset(blendMode, fxLightData));
    field("AnimColour", TypeBool, Offset(animColour, fxLightData));
    field("AnimBrightness", TypeBool, Offset(animBrightness, fxLightData));
    field("AnimRadius", TypeBool, Offset(animRadius, fxLightData));
    field("AnimOffsets", TypeBool, Offset(animOffsets, fxLightData));
    field("AnimRotation", TypeBool, Offset(animRotation, fxLightData));
    field("LinkFlare", TypeBool, Offset(linkFlare, fxLightData));
    field("LinkFlareSize", TypeBool, Offset(linkFlareSize, fxLightData));
    field("MinColour", TypeColorF, Offset(minColour, fxLightData));
    field("MaxColour", TypeColorF, Offset(maxColour, fxLightData));
    field("MinBrightness", TypeF32, Offset(minBrightness, fxLightData));
    field("MaxBrightness", TypeF32, Offset(maxBrightness, fxLightData));
    field("MinRadius", TypeF32, Offset(minRadius, fxLightData));
    field("MaxRadius", TypeF32, Offset(maxRadius, fxLightData));
    field("StartOffset", TypePoint3F, Offset(startOffset, fxLightData));
    field("EndOffset", TypePoint3F, Offset(endOffset, fxLightData));
    field("MinRotation", TypeF32, Offset(minRotation, fxLightData));
    field("MaxRotation", TypeF32, Offset(maxRotation, fxLightData));
    field("SingleColourKeys", TypeBool, Offset(singleColourKeys, fxLightData));
    field("RedKeys", TypeString, Offset(redKeys, fxLightData));
    field("GreenKeys", TypeString, Offset(greenKeys, fxLightData));
    field("BlueKeys", TypeString, Offset(blueKeys, fxLightData));
    field("BrightnessKeys", TypeString, Offset(brightnessKeys, fxLightData));
    field("RadiusKeys", TypeString, Offset(radiusKeys, fxLightData));
    field("OffsetKeys", TypeString, Offset(offsetKeys, fxLightData));
    field("RotationKeys", TypeString, Offset(rotationKeys, fxLightData));
    field("ColourTime", TypeF32, Offset(colourTime, fxLightData));
    field("BrightnessTime", TypeF32, Offset(brightnessTime, fxLightData));
    field("RadiusTime", TypeF32, Offset(radiusTime, fxLightData));
    field("OffsetTime", TypeF32, Offset(offsetTime, fxLightData));
    field("RotationTime", TypeF32, Offset(rotationTime, fxLightData));
    field("LerpColour", TypeBool, Offset(lerpColour, fxLightData));
    field("LerpBrightness", TypeBool, Offset(lerpBrightness, fxLightData));
    field("LerpRadius", TypeBool, Offset(lerpRadius, fxLightData));
    field("LerpOffset", TypeBool, Offset(lerpOffset, fxLightData));
    field("LerpRotation", TypeBool, Offset(lerpRotation, fxLightData));
}

void fxLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    stream->writeBoolByte(lightOn);
    stream->write(radius);
    stream->write(brightness);
    stream->writeColorF(colour);
    stream->writeSizedString(flareBitmap);
    stream->writeColorF(flareColour);

    stream->writeBoolByte(flareOn);
    stream->writeBoolByte(flareTP);
    stream->writeBoolByte(constantSizeOn);

    stream->write(constantSize);
    stream->write(nearSize);
    stream->write(farSize);
    stream->write(nearDistance);
    stream->write(farDistance);
    stream->write(fadeTime);
    stream->write(blendMode);

    stream->writeBool(animColour);
    stream->writeBool(animBrightness);
    stream->writeBool(animRadius);
    stream->writeBool(animOffsets);
    stream->writeBool(animRotation);
    stream->writeBool(linkFlare);
    stream->writeBool(linkFlareSize);

    stream->writeColorF(minColour);
    stream->writeColorF(maxColour);

    for (F32 value : {minBrightness, maxBrightness, minRadius, maxRadius, startOffset.x,
                      startOffset.y, startOffset.z, endOffset.x, endOffset.y, endOffset.z,
                      minRotation, maxRotation}) {
        stream->write(value);
    }

    stream->writeBool(singleColourKeys);
    for (StringTableEntry keys : {redKeys, greenKeys, blueKeys, brightnessKeys, radiusKeys,
                                  offsetKeys, rotationKeys}) {
        stream->writeSizedString(keys);
    }

    for (F32 value : {colourTime, brightnessTime, radiusTime, offsetTime, rotationTime}) {
        stream->write(value);
    }

    stream->writeBool(lerpColour);
    stream->writeBool(lerpBrightness);
    stream->writeBool(lerpRadius);
    stream->writeBool(lerpOffset);
    stream->writeBool(lerpRotation);
}

void fxLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    stream->readBoolByte(&lightOn);
    stream->read(&radius);
    stream->read(&brightness);
    stream->readColorF(&colour);
    flareBitmap = stream->readInternedString(false);
    stream->readColorF(&flareColour);

    stream->readBoolByte(&flareOn);
    stream->readBoolByte(&flareTP);
    stream->readBoolByte(&constantSizeOn);

    stream->read(&constantSize);
    stream->read(&nearSize);
    stream->read(&farSize);
    stream->read(&nearDistance);
    stream->read(&farDistance);
    stream->read(&fadeTime);
    stream->read(&blendMode);

    animColour = stream->readBool();
    animBrightness = stream->readBool();
    animRadius = stream->readBool();
    animOffsets = stream->readBool();
    animRotation = stream->readBool();
    linkFlare = stream->readBool();
    linkFlareSize = stream->readBool();

    stream->readColorF(&minColour);
    stream->readColorF(&maxColour);

    for (F32* value : {&minBrightness, &maxBrightness, &minRadius, &maxRadius, &startOffset.x,
                       &startOffset.y, &startOffset.z, &endOffset.x, &endOffset.y, &endOffset.z,
                       &minRotation, &maxRotation}) {
        stream->read(value);
    }

    singleColourKeys = stream->readBool();
    for (StringTableEntry* keys : {&redKeys, &greenKeys, &blueKeys, &brightnessKeys,
                                   &radiusKeys, &offsetKeys, &rotationKeys}) {
        *keys = stream->readInternedString(false);
    }

    for (F32* value : {&colourTime, &brightnessTime, &radiusTime, &offsetTime, &rotationTime}) {
        stream->read(value);
    }

    lerpColour = stream->readBool();
    lerpBrightness = stream->readBool();
    lerpRadius = stream->readBool();
    lerpOffset = stream->readBool();
    lerpRotation = stream->readBool();
}
