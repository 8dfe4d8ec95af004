// fxLightData: fields and the datablock stream.
#include "game/fxLightData.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"

// Describes the datablock's members once, in a table, and uses that table three ways: to declare
// the script fields, to write the stream and to read it back. Table order decides registration,
// while the step number in each row decides the place in the stream. The constructor sets just the
// string members, as the others get their defaults in the class. Every stage lets the parent go
// first, so its fields and its part of the stream come before these.
IMPLEMENT_CO_DATABLOCK(fxLightData);
IMPLEMENT_DATABLOCK_PTR_TYPE(fxLightData);

namespace {

// Each key string starts with these three letters, so a channel switched on without keys of its
// own has two intervals to play. At the default time of 5 seconds fxLight's step is then 2 / 5 =
// 0.4 keys per second.
const char* const DefaultKeys = "AZA";

} // namespace

fxLightData::fxLightData() {
    // The string members have no initialiser in the class, so each needs an entry here; a pointer
    // left out would be indeterminate when the table code or a light reads it.
    flareBitmap = internString("");
    const StringTableEntry keys = internString(DefaultKeys);
    // These are copies of one interned pointer, not separate strings, and giving one member a new
    // entry leaves the others as they are.
    redKeys = greenKeys = blueKeys = keys;
    brightnessKeys = radiusKeys = offsetKeys = rotationKeys = keys;
}

// ---- Fields ---------------------------------------------------------------------------------
//
// Registration follows the list; the stream follows the steps: the light, the flare (its
// flags in whole bytes), the sizes and distances, the animation flags, the colour, brightness,
// radius, offset and rotation ranges, the keys, their times and the lerp flags.

namespace {

typedef fxLightData FxLight;
typedef DataBlockField::Wire W;

// Each row ties a script name and type to a member's offset, and the number passed to sent is its
// step in the stream. FlareOn is listed before FlareBitmap but has step 7 against 5, so the bitmap
// name travels first. The steps run from 1 to 51 without gap or repeat, and a new field needs an
// unused one. Changing a step or a wire form alters the stream's layout, so the sending and
// receiving builds must agree on this table.
const DataBlockField FxLightFields[] = {
    dataBlockField("LightOn", TypeBool, Offset(lightOn, FxLight)).sent(W::BoolByte, 1),
    dataBlockField("Radius", TypeF32, Offset(radius, FxLight)).sent(W::F32, 2),
    dataBlockField("Brightness", TypeF32, Offset(brightness, FxLight)).sent(W::F32, 3),
    dataBlockField("Colour", TypeColorF, Offset(colour, FxLight)).sent(W::Color, 4),
    dataBlockField("FlareOn", TypeBool, Offset(flareOn, FxLight)).sent(W::BoolByte, 7),
    dataBlockField("FlareTP", TypeBool, Offset(flareTP, FxLight)).sent(W::BoolByte, 8),
    dataBlockField("FlareBitmap", TypeFilename, Offset(flareBitmap, FxLight))
        .sent(W::TextAnyCase, 5),
    dataBlockField("FlareColour", TypeColorF, Offset(flareColour, FxLight)).sent(W::Color, 6),
    dataBlockField("ConstantSizeOn", TypeBool, Offset(constantSizeOn, FxLight))
        .sent(W::BoolByte, 9),
    dataBlockField("ConstantSize", TypeF32, Offset(constantSize, FxLight)).sent(W::F32, 10),
    dataBlockField("NearSize", TypeF32, Offset(nearSize, FxLight)).sent(W::F32, 11),
    dataBlockField("FarSize", TypeF32, Offset(farSize, FxLight)).sent(W::F32, 12),
    dataBlockField("NearDistance", TypeF32, Offset(nearDistance, FxLight)).sent(W::F32, 13),
    dataBlockField("FarDistance", TypeF32, Offset(farDistance, FxLight)).sent(W::F32, 14),
    dataBlockField("FadeTime", TypeF32, Offset(fadeTime, FxLight)).sent(W::F32, 15),
    dataBlockField("BlendMode", TypeS32, Offset(blendMode, FxLight)).sent(W::S32, 16),
    dataBlockField("AnimColour", TypeBool, Offset(animColour, FxLight)).sent(W::Bool, 17),
    dataBlockField("AnimBrightness", TypeBool, Offset(animBrightness, FxLight)).sent(W::Bool, 18),
    dataBlockField("AnimRadius", TypeBool, Offset(animRadius, FxLight)).sent(W::Bool, 19),
    dataBlockField("AnimOffsets", TypeBool, Offset(animOffsets, FxLight)).sent(W::Bool, 20),
    dataBlockField("AnimRotation", TypeBool, Offset(animRotation, FxLight)).sent(W::Bool, 21),
    dataBlockField("LinkFlare", TypeBool, Offset(linkFlare, FxLight)).sent(W::Bool, 22),
    dataBlockField("LinkFlareSize", TypeBool, Offset(linkFlareSize, FxLight)).sent(W::Bool, 23),
    dataBlockField("MinColour", TypeColorF, Offset(minColour, FxLight)).sent(W::Color, 24),
    dataBlockField("MaxColour", TypeColorF, Offset(maxColour, FxLight)).sent(W::Color, 25),
    dataBlockField("MinBrightness", TypeF32, Offset(minBrightness, FxLight)).sent(W::F32, 26),
    dataBlockField("MaxBrightness", TypeF32, Offset(maxBrightness, FxLight)).sent(W::F32, 27),
    dataBlockField("MinRadius", TypeF32, Offset(minRadius, FxLight)).sent(W::F32, 28),
    dataBlockField("MaxRadius", TypeF32, Offset(maxRadius, FxLight)).sent(W::F32, 29),
    dataBlockField("StartOffset", TypePoint3F, Offset(startOffset, FxLight)).sent(W::Point, 30),
    dataBlockField("EndOffset", TypePoint3F, Offset(endOffset, FxLight)).sent(W::Point, 31),
    dataBlockField("MinRotation", TypeF32, Offset(minRotation, FxLight)).sent(W::F32, 32),
    dataBlockField("MaxRotation", TypeF32, Offset(maxRotation, FxLight)).sent(W::F32, 33),
    dataBlockField("SingleColourKeys", TypeBool, Offset(singleColourKeys, FxLight))
        .sent(W::Bool, 34),
    dataBlockField("RedKeys", TypeString, Offset(redKeys, FxLight)).sent(W::TextAnyCase, 35),
    dataBlockField("GreenKeys", TypeString, Offset(greenKeys, FxLight)).sent(W::TextAnyCase, 36),
    dataBlockField("BlueKeys", TypeString, Offset(blueKeys, FxLight)).sent(W::TextAnyCase, 37),
    dataBlockField("BrightnessKeys", TypeString, Offset(brightnessKeys, FxLight))
        .sent(W::TextAnyCase, 38),
    dataBlockField("RadiusKeys", TypeString, Offset(radiusKeys, FxLight)).sent(W::TextAnyCase, 39),
    dataBlockField("OffsetKeys", TypeString, Offset(offsetKeys, FxLight)).sent(W::TextAnyCase, 40),
    dataBlockField("RotationKeys", TypeString, Offset(rotationKeys, FxLight))
        .sent(W::TextAnyCase, 41),
    dataBlockField("ColourTime", TypeF32, Offset(colourTime, FxLight)).sent(W::F32, 42),
    dataBlockField("BrightnessTime", TypeF32, Offset(brightnessTime, FxLight)).sent(W::F32, 43),
    dataBlockField("RadiusTime", TypeF32, Offset(radiusTime, FxLight)).sent(W::F32, 44),
    dataBlockField("OffsetTime", TypeF32, Offset(offsetTime, FxLight)).sent(W::F32, 45),
    dataBlockField("RotationTime", TypeF32, Offset(rotationTime, FxLight)).sent(W::F32, 46),
    dataBlockField("LerpColour", TypeBool, Offset(lerpColour, FxLight)).sent(W::Bool, 47),
    dataBlockField("LerpBrightness", TypeBool, Offset(lerpBrightness, FxLight)).sent(W::Bool, 48),
    dataBlockField("LerpRadius", TypeBool, Offset(lerpRadius, FxLight)).sent(W::Bool, 49),
    dataBlockField("LerpOffset", TypeBool, Offset(lerpOffset, FxLight)).sent(W::Bool, 50),
    dataBlockField("LerpRotation", TypeBool, Offset(lerpRotation, FxLight)).sent(W::Bool, 51),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList FxLightFieldList = {
    FxLightFields, sizeof(FxLightFields) / sizeof(FxLightFields[0]), nullptr};

} // namespace

void fxLightData::registerFields() {
    Parent::registerFields();
    // A member missing from the table is neither declared to scripts here nor sent, since the same
    // list serves both.
    declareFieldList(FxLightFieldList);
}

// Writes the values the object holds at this moment, including a distance or blend mode that a
// light's reset has already repaired in it.
void fxLightData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(FxLightFieldList, this, stream);
}

// Must mirror packToStream, parent first and then the same list, because a value is known by its
// position. This level adds no range repair of its own: fxLight's reset later adjusts the
// distances and blend mode, and updateAnimation raises channel times below 0.1.
void fxLightData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(FxLightFieldList, this, stream);
}
