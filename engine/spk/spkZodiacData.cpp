// spkZodiacData: fields, the flag word, the texture load and the stream.
#include "spk/spkZodiacData.h"

#include "spk/spkZodiacList.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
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

typedef DataBlockField::Wire W;

const DataBlockField SpkZodiacDataFields[] = {
    dataBlockField("texture", TypeFilename, Offset(textureName, spkZodiacData)).sent(W::Text, 1),
    dataBlockField("radius", TypeF32, Offset(radius, spkZodiacData)).sent(W::F32, 2),
    dataBlockField("verticalRange", TypePoint2F, Offset(verticalRange, spkZodiacData)),
    dataBlockWireOnly(Offset(verticalRange.x, spkZodiacData)).sent(W::F32, 3),
    dataBlockWireOnly(Offset(verticalRange.y, spkZodiacData)).sent(W::F32, 4),
    dataBlockField("scaleVerticalRange", TypeBool, Offset(scaleVerticalRange, spkZodiacData)),
    dataBlockField("startAngle", TypeF32, Offset(startAngle, spkZodiacData)).sent(W::F32, 5),
    dataBlockField("rotationRate", TypeF32, Offset(rotationRate, spkZodiacData)).sent(W::F32, 6),
    dataBlockField("growInTime", TypeF32, Offset(growInTime, spkZodiacData)).sent(W::F32, 7),
    dataBlockField("shrinkOutTime", TypeF32, Offset(shrinkOutTime, spkZodiacData)).sent(W::F32, 8),
    dataBlockField("growthRate", TypeF32, Offset(growthRate, spkZodiacData)).sent(W::F32, 9),
    dataBlockField("color", TypeColorF, Offset(color, spkZodiacData)).sent(W::Color, 10),
    // The blend and the flags travel after the list, gathered in one word.
    dataBlockField("blend", TypeEnum, Offset(blend, spkZodiacData)).enumeratedBy(&BlendTable),
    dataBlockField("showOnTerrain", TypeBool, Offset(showOnTerrain, spkZodiacData)),
    dataBlockField("showOnInteriors", TypeBool, Offset(showOnInteriors, spkZodiacData)),
    dataBlockField("trackOrientConstraint", TypeBool, Offset(trackOrientConstraint, spkZodiacData)),
    dataBlockField("interiorHorizontalOnly", TypeBool,
                   Offset(interiorHorizontalOnly, spkZodiacData)),
    dataBlockField("interiorIgnoreVertical", TypeBool,
                   Offset(interiorIgnoreVertical, spkZodiacData)),
    dataBlockField("interiorIgnoreBackfaces", TypeBool,
                   Offset(interiorIgnoreBackfaces, spkZodiacData)),
    dataBlockField("interiorIgnoreOpaque", TypeBool, Offset(interiorIgnoreOpaque, spkZodiacData)),
    dataBlockField("interiorIgnoreTransparent", TypeBool,
                   Offset(interiorIgnoreTransparent, spkZodiacData)),
};

const DataBlockFieldList SpkZodiacDataFieldList = dataBlockFieldList(SpkZodiacDataFields);

} // namespace

void spkZodiacData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkZodiacDataFieldList);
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
    packDataBlockFields(SpkZodiacDataFieldList, this, stream);
    stream->write(computeFlags());
}

void spkZodiacData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    mTexture = TextureHandle();
    unpackDataBlockFields(SpkZodiacDataFieldList, this, stream);
    U32 flags = 0;
    if (stream->read(&flags)) {
        takeFlags(flags);
    }
}
