// spkMagicMissileData: its fields with their validators, the wiggle axes, the resolution of
// received ids, the stream to clients and the preload of its shape.
#include "spk/spkMagicMissile.h"

#include "spk/sparkworkPreferences.h"

#include "audio/audioProfile.h"
#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "console/sim.h"
#include "console/validators.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/particleEmitterData.h"
#include "game/splashData.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// Describes a spell's missile to scripts, to clients and to the flight code. One table of fields
// drives both the script registration and the stream, so a field's name, limits and place on the
// wire are stated together. Where scripts fill the datablock, onAdd parses the wiggle axis text
// and packToStream sends the parsed axes. On a client unpackFromStream delivers axes and object
// ids first, and onAdd then turns the ids into pointers. preloadResources loads the shape on both
// sides; until it has run, shape() has nothing to return.
IMPLEMENT_CO_DATABLOCK(spkMagicMissileData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkMagicMissileData);

namespace {

typedef spkMagicMissileData D;

// Equal to the upper limit of LightRadiusValidator, and the two must change together: radii of 1
// to 20 divided by this give fractions of 0.05 to 1.
constexpr F32 LightRadiusRange = 20.0f;
constexpr U32 LightRadiusBits = 8;
constexpr U32 LightColorBits = 7;

FRangeValidator LightRadiusValidator(1.0f, 20.0f);
FRangeValidator MuzzleVelocityValidator(1.0f, 10000.0f);
FRangeValidator PrecisionValidator(0.0f, 100.0f);
FRangeValidator UnitValidator(0.0f, 1.0f);
IRangeValidatorScaled TrackDelayValidator(1, 0, 100000);
// The 32 is the length of a tick in milliseconds, and 4095 is the largest count that 12 bits hold,
// about 131 seconds. trackDelay has its own validator because its range goes up to 100000, which
// 12 bits could not carry.
IRangeValidatorScaled TicksValidator(32, 0, 4095);

typedef DataBlockField::Wire W;

// The wiggles travel as their magnitudes and speeds, counted floats, and their axes as the
// unit axes parsed. Ticks travel in 12 bits.
const DataBlockField MissileFields[] = {
    dataBlockField("missileShapeName", TypeFilename, Offset(missileShapeName, D))
        .sent(W::TextAnyCase, 1),
    dataBlockField("projectileShapeName", TypeFilename, Offset(missileShapeName, D)),
    dataBlockField("missileShapeScale", TypePoint3F, Offset(missileShapeScale, D))
        .sent(W::Point, 2)
        .whenChanged(),
    dataBlockField("scale", TypePoint3F, Offset(missileShapeScale, D)),
    dataBlockField("collisionMask", TypeS32, Offset(collisionMask, D)).sent(W::S32, 3),
    dataBlockField("hasLight", TypeBool, Offset(hasLight, D)).sent(W::Bool, 8),
    dataBlockField("lightRadius", TypeF32, Offset(lightRadius, D))
        .sent(W::UnitOfRange, 9)
        .validatedBy(&LightRadiusValidator)
        .scaledBy(LightRadiusRange, LightRadiusRange)
        .inBits(LightRadiusBits)
        .behind(8),
    dataBlockField("lightColor", TypeColorF, Offset(lightColor, D))
        .sent(W::UnitRgb, 10)
        .inBits(LightColorBits)
        .behind(8),
    dataBlockField("hasWaterLight", TypeBool, Offset(hasWaterLight, D)).sent(W::Bool, 11),
    dataBlockField("waterLightColor", TypeColorF, Offset(waterLightColor, D))
        .sent(W::UnitRgb, 12)
        .inBits(LightColorBits)
        .behind(11),
    dataBlockField("muzzleVelocity", TypeF32, Offset(muzzleVelocity, D))
        .sent(W::F32, 20)
        .validatedBy(&MuzzleVelocityValidator),
    dataBlockField("startingVelocityVector", TypePoint3F, Offset(startingVelocityVector, D))
        .sent(W::Point, 21),
    dataBlockField("isBallistic", TypeBool, Offset(isBallistic, D)).sent(W::Bool, 14),
    dataBlockField("isGuided", TypeBool, Offset(isGuided, D)).sent(W::Bool, 17),
    dataBlockField("precision", TypeF32, Offset(precision, D))
        .sent(W::F32, 18)
        .validatedBy(&PrecisionValidator)
        .behind(17),
    dataBlockField("trackDelay", TypeS32, Offset(trackDelay, D))
        .sent(W::S32, 19)
        .validatedBy(&TrackDelayValidator)
        .behind(17),
    dataBlockField("ballisticCoefficient", TypeF32, Offset(ballisticCoefficient, D))
        .sent(W::F32, 16)
        .validatedBy(&UnitValidator)
        .behind(14),
    dataBlockField("gravityMod", TypeF32, Offset(gravityMod, D))
        .sent(W::F32, 15)
        .validatedBy(&UnitValidator)
        .behind(14),
    dataBlockField("followTerrain", TypeBool, Offset(followTerrain, D)),
    dataBlockField("followTerrainHeight", TypeF32, Offset(followTerrainHeight, D)),
    dataBlockField("followTerrainAdjustRate", TypeF32, Offset(followTerrainAdjustRate, D)),
    dataBlockField("followTerrainAdjustDelay", TypeS32, Offset(followTerrainAdjustDelay, D))
        .validatedBy(&TicksValidator),
    dataBlockField("lifetime", TypeS32, Offset(lifetime, D))
        .sent(W::IntInRange, 13)
        .validatedBy(&TicksValidator)
        .inRange(0.0f, 4095.0f),
    dataBlockField("splash", TypeSplashDataPtr, Offset(splash, D))
        .referenceSent(6, Offset(mSplashId, D)),
    dataBlockField("sound", TypeAudioProfilePtr, Offset(sound, D))
        .referenceSent(7, Offset(mSoundId, D)),
    dataBlockField("particleEmitter", TypeParticleEmitterDataPtr, Offset(particleEmitter, D))
        .referenceSent(4, Offset(mParticleEmitterId, D)),
    dataBlockField("particleWaterEmitter", TypeParticleEmitterDataPtr,
                   Offset(particleWaterEmitter, D))
        .referenceSent(5, Offset(mParticleWaterEmitterId, D)),
    dataBlockField("acceleration", TypeF32, Offset(acceleration, D)).sent(W::F32, 22),
    dataBlockField("accelDelay", TypeS32, Offset(accelDelay, D))
        .sent(W::S32, 23)
        .validatedBy(&TicksValidator),
    dataBlockField("accelLifetime", TypeS32, Offset(accelLifetime, D))
        .sent(W::S32, 24)
        .validatedBy(&TicksValidator),
    dataBlockField("launchNode", TypeString, Offset(launchNode, D)).sent(W::TextAnyCase, 25),
    dataBlockField("launchOffset", TypePoint3F, Offset(launchOffset, D)).sent(W::Point, 26),
    dataBlockField("launchOffsetServer", TypePoint3F, Offset(launchOffsetServer, D))
        .sent(W::Point, 27),
    dataBlockField("launchOffsetClient", TypePoint3F, Offset(launchOffsetClient, D))
        .sent(W::Point, 28),
    dataBlockField("launchNodeOffset", TypePoint3F, Offset(launchNodeOffset, D)).sent(W::Point, 29),
    dataBlockField("launchAimPitch", TypeF32, Offset(launchAimPitch, D)).sent(W::F32, 30),
    dataBlockField("launchAimPan", TypeF32, Offset(launchAimPan, D)).sent(W::F32, 31),
    dataBlockField("echoLaunchOffset", TypeBool, Offset(echoLaunchOffset, D)).sent(W::BoolByte, 32),
    dataBlockField("wiggleMagnitudes", TypeF32Vector, Offset(wiggleMagnitudes, D))
        .sent(W::FloatArray, 33)
        .labelled("spkMagicMissile: wiggle_magnitudes"),
    dataBlockField("wiggleSpeeds", TypeF32Vector, Offset(wiggleSpeeds, D))
        .sent(W::FloatArray, 34)
        .labelled("spkMagicMissile: wiggle_speeds"),
    dataBlockField("wiggleAxis", TypeString, Offset(wiggleAxisText, D)),
    dataBlockWireOnly(Offset(wiggleAxes, D)).sent(W::PointArray, 35),
    dataBlockField("hoverAltitude", TypeF32, Offset(hoverAltitude, D)).sent(W::F32, 36),
    dataBlockField("hoverAttackDistance", TypeF32, Offset(hoverAttackDistance, D)).sent(W::F32, 37),
    dataBlockField("hoverAttackGradient", TypeF32, Offset(hoverAttackGradient, D)).sent(W::F32, 38),
    dataBlockField("hoverTime", TypeS32, Offset(hoverTime, D))
        .sent(W::IntInRange, 39)
        .validatedBy(&TicksValidator)
        .inRange(0.0f, 4095.0f),
};
// The table reaches these members through bare offsets, so the compiler would not notice if one of
// them became another container. This check stops the build instead.
static_assert(std::is_same<decltype(D::wiggleMagnitudes), Vector<F32>>::value &&
                  std::is_same<decltype(D::wiggleSpeeds), Vector<F32>>::value &&
                  std::is_same<decltype(D::wiggleAxes), Vector<Point3F>>::value,
              "the list sends the wiggles as Vectors");

// The object is built at the first call, and its constructor copies the preferred collision mask,
// so the default mask is the one in force at that moment.
const void* missileDefaults() {
    // Made once and never destroyed: it is no registered object.
    static const spkMagicMissileData* const standard = new spkMagicMissileData;
    return standard;
}

const DataBlockFieldList MissileFieldList = dataBlockFieldList(MissileFields, missileDefaults);

// A vector of 0.0001 or shorter is returned as it is, because it has no usable direction to
// normalize. So (0, 0, 2) becomes (0, 0, 1), while (0, 0, 0) stays zero and is the one kind of
// axis that is not of unit length.
Point3F unitAxis(const Point3F& axis) {
    if (axis.length() <= 0.0001f) {
        return axis;
    }
    Point3F unit = axis;
    unit.normalize();
    return unit;
}

} // namespace

// The mask is copied from the preferences when the datablock is made, replacing the 0 of the
// declaration. A later change of the preference does not reach datablocks that exist already.
spkMagicMissileData::spkMagicMissileData()
    : collisionMask(gSparkworkPreferences.missileCollisionMask) {}

spkMagicMissileData::~spkMagicMissileData() = default;

void spkMagicMissileData::registerFields() {
    Parent::registerFields();
    // projectileShapeName and scale are second script names for the members behind
    // missileShapeName and missileShapeScale. They share an offset, so whichever is assigned last
    // wins, and just the first name of each pair has a place on the wire.
    declareFieldList(MissileFieldList);
}

TSShape* spkMagicMissileData::shape() const {
    return static_cast<TSShape*>(shapeResource.getInstance());
}

// The parent must accept the datablock before its references are looked up. The result of the axis
// parsing decides the registration, so a wiggle text made up of nothing but blanks keeps the
// datablock out, while a missing or empty text is fine.
bool spkMagicMissileData::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    resolveIds();
    // The colours travel as unit values, so they are brought into that range here, before
    // packToStream can see them. A script value of 1.5 becomes 1.
    lightColor.clampToUnit();
    waterLightColor.clampToUnit();
    return parseWiggleAxes();
}

// Turns received ids into pointers. A pointer that is already set, as when a script assigned it,
// is left alone, and an id of 0 means no reference. An id that finds nothing is logged and leaves
// the pointer null, but the datablock still registers, so users of these pointers must expect
// null.
void spkMagicMissileData::resolveIds() {
    auto emitter = [](ParticleEmitterData*& out, SimObjectId id, const char* what) {
        if (!out && id != 0 && !ParticleEmitterData::lookup(id, out)) {
            Con::logError("spkMagicMissileData::onAdd: Invalid packet, bad datablockId(%s): %d",
                          what, S32(id));
        }
    };
    emitter(particleEmitter, mParticleEmitterId, "particleEmitter");
    emitter(particleWaterEmitter, mParticleWaterEmitterId, "particleWaterEmitter");
    // The assignment inside the condition both stores the result and tests it, and it runs just
    // when there is an id to resolve. The sound below follows the same pattern.
    if (!splash && mSplashId != 0 && !(splash = asSplashData(Sim::lookupObjectById(mSplashId)))) {
        Con::logError("spkMagicMissileData::onAdd: Invalid packet, bad datablockId(splash): %d",
                      S32(mSplashId));
    }
    if (!sound && mSoundId != 0 && !(sound = AudioProfile::lookup(mSoundId))) {
        Con::logError("spkMagicMissileData::onAdd: Invalid packet, bad datablockid(sound): %d",
                      S32(mSoundId));
    }
}

// Numbers separated by spaces or tabs, three to an axis; a short last triple is padded with
// zeros.
bool spkMagicMissileData::parseWiggleAxes() {
    // The flag is set already when the axes came from the stream, which does not carry the text.
    // Without text there is no wiggle, and that counts as success.
    if (mWiggleParsed || !wiggleAxisText || !wiggleAxisText[0]) {
        return true;
    }
    Vector<F32> numbers;
    const char* at = wiggleAxisText;
    while (*at) {
        while (*at == ' ' || *at == '\t') {
            ++at;
        }
        if (!*at) {
            break;
        }
        const char* end = at;
        while (*end && *end != ' ' && *end != '\t') {
            ++end;
        }
        // Copies at most 63 characters to leave room for the terminator. The scan moves on to the
        // end of the whole word afterwards, so the tail of an overlong word is dropped and not
        // read as another number.
        char token[64] = "";
        const size_t length = std::min<size_t>(size_t(end - at), sizeof(token) - 1);
        memcpy(token, at, length);
        token[length] = '\0';
        numbers.pushBack(stringToFloat(token));
        at = end;
    }
    // Reached with a text that is not empty but holds just spaces or tabs.
    if (numbers.empty()) {
        Con::logWarning("spkMagicMissileData(%s) invalid wiggle axis string. No tokens found",
                        getObjectName() ? getObjectName() : "");
        return false;
    }
    // The text "1 0 0 0 2" gives five numbers, and one zero is added, which makes the axes (1, 0,
    // 0) and (0, 2, 0); the second is then stored as (0, 1, 0). Afterwards the loop below can read
    // three numbers at a time without passing the end.
    while (numbers.size() % 3 != 0) {
        numbers.pushBack(0.0f);
    }
    wiggleAxes.clear();
    for (U32 i = 0; i < numbers.size(); i += 3) {
        wiggleAxes.pushBack(unitAxis(Point3F(numbers[i], numbers[i + 1], numbers[i + 2])));
    }
    mWiggleParsed = true;
    return true;
}

// The parent's part comes first, and unpackFromStream must read in the same order. onAdd has to
// run before this, since the axes are sent in their parsed form.
void spkMagicMissileData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(MissileFieldList, this, stream);
}

// The axes read are unit axes already: nothing is left to parse.
void spkMagicMissileData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(MissileFieldList, this, stream);
    mWiggleParsed = true;
}

// The server flag matters to the parent alone: the shape is loaded on either side, and a failure
// fails the preload with the reason in errorText.
bool spkMagicMissileData::preloadResources(bool server, char* errorText, U32 errorTextSize) {
    if (!Parent::preloadResources(server, errorText, errorTextSize)) {
        return false;
    }
    return loadShape(errorText, errorTextSize);
}

bool spkMagicMissileData::loadShape(char* errorText, U32 errorTextSize) {
    // Dropping the former shape first lets a repeated preload pick up a changed name, and leaves
    // the handle empty if the new shape cannot be loaded.
    shapeResource.release();
    // A missile without a shape is valid: it succeeds here and shape() stays null.
    if (!missileShapeName || !missileShapeName[0]) {
        return true;
    }
    ResManager* resources = ResManager::get();
    ResourceObject* entry =
        resources ? resources->acquire(missileShapeName, false, false) : nullptr;
    // An entry can be found and still hold no loaded instance, so both are tested before the
    // handle takes it.
    if (!entry || !entry->instance) {
        formatBuffer(errorText, errorTextSize,
                     "spkMagicMissileData::load: Couldn't load shape \"%s\"", missileShapeName);
        return false;
    }
    shapeResource.assign(entry);
    // An instance loads the shape's materials.
    TSShapeInstance materials(entry, true);
    return true;
}
