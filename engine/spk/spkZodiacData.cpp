// spkZodiacData: fields, the flag word, the texture load and the stream.
#include "spk/spkZodiacData.h"

#include "spk/spkZodiacList.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"

#include <cmath>

// Describes a zodiac datablock through one field table, which serves console registration, the
// network stream and the flag word alike. Adding the datablock folds its blend and bools into
// mZodiacFlags, and that word is what travels in their place. Preloading then turns the received
// or scripted values into usable ones: the texture handle and the vertical reach. The parent's
// step runs first throughout, so a refusal there stops the add or the preload early.
IMPLEMENT_CO_DATABLOCK(spkZodiacData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkZodiacData);

namespace {

// These values go straight into the two low bits of the flag word, so they must stay equal to the
// spkZodiacFlags blend constants that the renderers compare against.
const EnumTable::Value BlendValues[] = {
    {spkZodiacData::BlendNormal, "normal"},
    {spkZodiacData::BlendAdditive, "additive"},
    {spkZodiacData::BlendSubtractive, "subtractive"},
};
const EnumTable BlendTable = {3, BlendValues};

typedef DataBlockField::Wire W;
namespace F = spkZodiacFlags;

// The flag word's place in the stream, after color at 10. The same number ties the flag fields to
// their word, so entries and word must agree on it.
constexpr U8 FlagStep = 11;

DataBlockField zodiacFlag(const char* name, U32 offset, U32 bit) {
    return dataBlockField(name, TypeBool, offset).inFlagWord(FlagStep, bit);
}

// The numbers given to sent() are stream positions, separate from the order of the entries.
// verticalRange is one console field but has no position itself; two wire-only entries carry its x
// and y as 3 and 4.
const DataBlockField SpkZodiacDataFields[] = {
    dataBlockField("texture", TypeFilename, Offset(textureName, spkZodiacData)).sent(W::Text, 1),
    dataBlockField("radius", TypeF32, Offset(radius, spkZodiacData)).sent(W::F32, 2),
    dataBlockField("verticalRange", TypePoint2F, Offset(verticalRange, spkZodiacData)),
    dataBlockWireOnly(Offset(verticalRange.x, spkZodiacData)).sent(W::F32, 3),
    dataBlockWireOnly(Offset(verticalRange.y, spkZodiacData)).sent(W::F32, 4),
    zodiacFlag("scaleVerticalRange", Offset(scaleVerticalRange, spkZodiacData),
               F::scaleVerticalRange),
    dataBlockField("startAngle", TypeF32, Offset(startAngle, spkZodiacData)).sent(W::F32, 5),
    dataBlockField("rotationRate", TypeF32, Offset(rotationRate, spkZodiacData)).sent(W::F32, 6),
    dataBlockField("growInTime", TypeF32, Offset(growInTime, spkZodiacData)).sent(W::F32, 7),
    dataBlockField("shrinkOutTime", TypeF32, Offset(shrinkOutTime, spkZodiacData)).sent(W::F32, 8),
    dataBlockField("growthRate", TypeF32, Offset(growthRate, spkZodiacData)).sent(W::F32, 9),
    dataBlockField("color", TypeColorF, Offset(color, spkZodiacData)).sent(W::Color, 10),
    // The blend and the flags travel last, gathered in one word.
    dataBlockField("blend", TypeEnum, Offset(blend, spkZodiacData))
        .enumeratedBy(&BlendTable)
        .inFlagWord(FlagStep, F::BlendMask),
    zodiacFlag("showOnTerrain", Offset(showOnTerrain, spkZodiacData), F::showOnTerrain),
    zodiacFlag("showOnInteriors", Offset(showOnInteriors, spkZodiacData), F::showOnInteriors),
    zodiacFlag("trackOrientConstraint", Offset(trackOrientConstraint, spkZodiacData),
               F::trackOrientConstraint),
    zodiacFlag("interiorHorizontalOnly", Offset(interiorHorizontalOnly, spkZodiacData),
               F::interiorHorizontalOnly),
    zodiacFlag("interiorIgnoreVertical", Offset(interiorIgnoreVertical, spkZodiacData),
               F::interiorIgnoreVertical),
    zodiacFlag("interiorIgnoreBackfaces", Offset(interiorIgnoreBackfaces, spkZodiacData),
               F::interiorIgnoreBackfaces),
    zodiacFlag("interiorIgnoreOpaque", Offset(interiorIgnoreOpaque, spkZodiacData),
               F::interiorIgnoreOpaque),
    zodiacFlag("interiorIgnoreTransparent", Offset(interiorIgnoreTransparent, spkZodiacData),
               F::interiorIgnoreTransparent),
    dataBlockWireOnly(Offset(mZodiacFlags, spkZodiacData)).flagWordSent(FlagStep, 0),
};

const DataBlockFieldList SpkZodiacDataFieldList = dataBlockFieldList(SpkZodiacDataFields);

} // namespace

void spkZodiacData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkZodiacDataFieldList);
}

// Reads the fields as they stand and stores nothing, so a field changed after onAdd leaves
// mZodiacFlags behind. The defaults give 0x04 + 0x08 + 0x80 + 0x1000 = 0x108C, with normal blend
// adding 0.
U32 spkZodiacData::computeFlags() const {
    return dataBlockFlagWord(SpkZodiacDataFieldList, this, FlagStep);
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
    // Both parts must be exactly zero: 0 5 is kept, while 0 0 with radius 4 becomes 4 4. The
    // result overwrites the field, so a later change of radius does not alter it.
    if (verticalRange.x == 0.0f && verticalRange.y == 0.0f) {
        verticalRange.set(radius, radius);
    }
    return true;
}

F32 spkZodiacData::calcRotationAngle(F32 t, F32 speedFactor) const {
    // The speed factor scales the spin but not the start angle. fmod keeps the sign, so results
    // lie between -360 and 360: -90 degrees per second for 5 seconds from 0 gives -90.
    return std::fmod(rotationRate * t * speedFactor + startAngle, 360.0f);
}

void spkZodiacData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkZodiacDataFieldList, this, stream);
}

void spkZodiacData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    // The old handle belongs to the previous texture name; a client's next preload makes one for
    // the new name.
    mTexture = TextureHandle();
    unpackDataBlockFields(SpkZodiacDataFieldList, this, stream);
}
