// Precipitation: its fields, adding and removing, the ghost update, the percentage and the
// storm fade, and its script methods.
#include "game/fx/precipitation.h"

#include "audio/audio.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <cstdlib>

// Keeps precipitation settings in step between the server object and its ghosts. Changes on the
// server mark mask bits, packUpdate writes one flagged block per bit, and unpackUpdate checks the
// values before applying them and refilling the drops if their target count moved. Textures,
// ambient sound and the running storm fade are handled on the ghost, where updateFade moves the
// percentage step by step.
IMPLEMENT_CO_NETOBJECT(Precipitation);

namespace {

constexpr F32 PrecipitationBoxExtent = 1000000.0f;

} // namespace

// Converting an out-of-range float to an integer is undefined, so the limits are tested first. The
// negated comparison catches NaN along with values that are too low. 3750.9 becomes 3750.
S32 Precipitation::truncateCount(F32 value) {
    if (!(value > -2147483648.0f)) {
        return value != value ? 0 : -2147483647 - 1;
    }
    return value >= 2147483647.0f ? 2147483647 : S32(value);
}

Precipitation::Precipitation() {
    addTypeMask(ProjectileObjectType);
    setNetFlags(Ghostable);
}

Precipitation::~Precipitation() {
    clearDrops();
}

void Precipitation::registerFields() {
    Parent::registerFields();
    typedef Precipitation P;
    beginFieldGroup("Movement");
    declareScalarField("minSpeed", TypeF32, Offset(minSpeed, P));
    declareScalarField("maxSpeed", TypeF32, Offset(maxSpeed, P));
    declareScalarField("minMass", TypeF32, Offset(minMass, P));
    declareScalarField("maxMass", TypeF32, Offset(maxMass, P));
    endFieldGroup("Movement");
    beginFieldGroup("Turbulence");
    declareScalarField("maxTurbulence", TypeF32, Offset(maxTurbulence, P));
    declareScalarField("turbulenceSpeed", TypeF32, Offset(turbulenceSpeed, P));
    declareScalarField("rotateWithCamVel", TypeBool, Offset(rotateWithCamVel, P));
    declareScalarField("useTurbulence", TypeBool, Offset(useTurbulence, P));
    endFieldGroup("Turbulence");
    declareScalarField("numDrops", TypeS32, Offset(numDrops, P));
    declareScalarField("boxWidth", TypeF32, Offset(boxWidth, P));
    declareScalarField("boxHeight", TypeF32, Offset(boxHeight, P));
    declareScalarField("doCollision", TypeBool, Offset(doCollision, P));
}

// ---- Adding and removing ----------------------------------------------------------------

bool Precipitation::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    if (isGhost()) {
        startAmbientSound();
        fillDropList();
    }
    setObjBox(
        Box3F(Point3F(-PrecipitationBoxExtent, -PrecipitationBoxExtent, -PrecipitationBoxExtent),
              Point3F(PrecipitationBoxExtent, PrecipitationBoxExtent, PrecipitationBoxExtent)));
    if (isGhost()) {
        loadTextures();
    }
    // The world box is derived from the object box, so it is recomputed after setObjBox and before
    // the object enters the world.
    recomputeWorldBox();
    addToWorld();
    return true;
}

void Precipitation::onRemove() {
    removeFromWorld();
    Parent::onRemove();
    if (mAmbientSound != 0) {
        alxStop(mAmbientSound);
    }
    // Zero stands for no sound playing, and startAmbientSound starts one only in that state.
    mAmbientSound = 0;
    if (isGhost()) {
        clearDrops();
    }
}

bool Precipitation::onNewDataBlock(GameBaseData* dataBlock) {
    PrecipitationData* data = asPrecipitationData(dataBlock);
    // A block of another type is refused before the parent or mPrecipitationData changes.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mPrecipitationData = data;
    if (isGhost()) {
        loadTextures();
    }
    scriptOnNewDataBlock();
    return true;
}

void Precipitation::loadTextures() {
    if (!mPrecipitationData) {
        return;
    }
    const char* drop = mPrecipitationData->dropTexture;
    const char* splash = mPrecipitationData->splashTexture;
    // A null or empty name yields an empty handle, so switching to a block without a texture lets
    // go of the previous one.
    mDropHandle = drop && drop[0] ? TextureHandle(drop, KindMesh, false) : TextureHandle();
    mSplashHandle = splash && splash[0] ? TextureHandle(splash, KindMesh, false) : TextureHandle();
}

void Precipitation::startAmbientSound() {
    if (mAmbientSound == 0 && mPrecipitationData && mPrecipitationData->soundProfile) {
        mAmbientSound = alxPlay(mPrecipitationData->soundProfile, &getTransform());
    }
}

void Precipitation::inspectPostApply() {
    Parent::inspectPostApply();
    if (isGhost()) {
        fillDropList();
    }
    // One bit covers the whole settings block, so editing a single field sends them all again.
    markDirty(DataMask);
}

// ---- Percentage and storms --------------------------------------------------------------

void Precipitation::setPercentage(F32 percentage) {
    mPercentage = percentage;
    if (isServerObject()) {
        markDirty(PercentageMask);
    }
}

void Precipitation::modifyStorm(F32 percentage, U32 fadeMs) {
    mEndPercentage = percentage < 0.0f ? 0.0f : percentage > 1.0f ? 1.0f : percentage;
    mFadeTimeMs = fadeMs;
    // The server only stores the goal and duration for sending; its own mPercentage stays as it
    // is.
    if (isServerObject()) {
        markDirty(StormMask);
        return;
    }
    mFadeStartMs = getAccumulatedTimeMs();
    // Starting from the current percentage lets a new storm take over in the middle of a fade
    // without a jump.
    mStartPercentage = mPercentage;
    mFading = true;
}

void Precipitation::updateFade(U32 nowMs) {
    if (!mFading) {
        return;
    }
    // The unsigned difference stays right when the millisecond clock wraps, and a zero duration
    // counts as finished instead of dividing by zero. At 500 of 2000 ms t is 0.25, so a fade from
    // 1.0 to 0.2 stands at 0.8.
    const F32 t = mFadeTimeMs == 0 ? 1.0f : F32(nowMs - mFadeStartMs) / F32(mFadeTimeMs);
    if (t >= 1.0f) {
        mFading = false;
        mPercentage = mEndPercentage;
    } else {
        mPercentage = (1.0f - t) * mStartPercentage + t * mEndPercentage;
    }
    // Refilling on every step of the fade lets the number of drops follow the percentage,
    // including its final value.
    fillDropList();
}

// ---- Network ----------------------------------------------------------------------------

U32 Precipitation::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    Parent::packUpdate(connection, mask, stream);
    if (stream->writeBool((mask & DataMask) != 0)) {
        stream->write(numDrops);
        // unpackUpdate reads these eight floats by position, so its values and fields arrays must
        // keep this same order.
        for (F32 value : {minSpeed, maxSpeed, boxWidth, boxHeight, minMass, maxMass, maxTurbulence,
                          turbulenceSpeed}) {
            stream->write(value);
        }
        stream->writeBool(useTurbulence);
        stream->writeBool(rotateWithCamVel);
        stream->writeBool(doCollision);
    }
    if (stream->writeBool((mask & PercentageMask) != 0)) {
        stream->write(mPercentage);
    }
    if (stream->writeBool((mask & StormMask) != 0)) {
        stream->write(mEndPercentage);
        stream->write(mFadeTimeMs);
    }
    return 0;
}

void Precipitation::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Everything is read first and applied only when the whole update is sound.
    const bool settings = stream->readBool();
    // The locals start from the current values, so a block that wasn't sent writes back what was
    // already there.
    S32 drops = numDrops;
    F32 values[8] = {minSpeed, maxSpeed, boxWidth,      boxHeight,
                     minMass,  maxMass,  maxTurbulence, turbulenceSpeed};
    bool flags[3] = {useTurbulence, rotateWithCamVel, doCollision};
    if (settings) {
        stream->read(&drops);
        for (F32& value : values) {
            stream->read(&value);
        }
        for (bool& flag : flags) {
            flag = stream->readBool();
        }
    }
    F32 percentage = mPercentage;
    const bool percentageSent = stream->readBool();
    if (percentageSent) {
        stream->read(&percentage);
    }
    F32 stormPercentage = 0.0f;
    U32 stormMs = 0;
    const bool storm = stream->readBool();
    if (storm) {
        stream->read(&stormPercentage);
        stream->read(&stormMs);
    }
    bool finite = std::isfinite(percentage) && std::isfinite(stormPercentage);
    for (F32 value : values) {
        finite = finite && std::isfinite(value);
    }
    // One infinite or NaN value rejects the whole update before any setting, percentage or storm
    // here has changed.
    if (stream->hasError() || !finite) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }

    // The old target has to be taken before the fields change. 5000 drops at 0.75 give 3750; an
    // update to 4000 at 1.0 differs and triggers a refill.
    const S32 oldTarget = truncateCount(F32(numDrops) * mPercentage);
    if (settings) {
        numDrops = drops;
        F32* const fields[8] = {&minSpeed, &maxSpeed, &boxWidth,      &boxHeight,
                                &minMass,  &maxMass,  &maxTurbulence, &turbulenceSpeed};
        for (U32 i = 0; i < 8; ++i) {
            *fields[i] = values[i];
        }
        useTurbulence = flags[0];
        rotateWithCamVel = flags[1];
        doCollision = flags[2];
    }
    // The percentage is stored before modifyStorm runs, because the fade takes it as its starting
    // point.
    mPercentage = percentage;
    if (storm) {
        modifyStorm(stormPercentage, stormMs);
    }
    // An update that arrives before the object is added needs no refill, since onAdd fills the
    // list on a ghost.
    if (isProperlyAdded() && truncateCount(F32(numDrops) * mPercentage) != oldTarget) {
        fillDropList();
    }
}

// ---- Script methods ---------------------------------------------------------------------

ConsoleMethod(Precipitation, setPercentage, void, 3, 3, "") {
    // The argument is a fraction, so 0.5 asks for half of numDrops; text that isn't a number reads
    // as 0.
    object->setPercentage(F32(atof(argv[2])));
}

ConsoleMethod(Precipitation, modifyStorm, void, 4, 4, "") {
    // Negative or unreadable times fade at once; very long ones stop at the clock's range.
    const F64 ms = F64(atof(argv[3])) * 1000.0;
    // The negated test sends NaN to 0 as well, and the upper limit is checked before the cast
    // because an out-of-range conversion is undefined. An argument of 2.5 seconds gives 2500.
    const U32 fadeMs = !(ms > 0.0) ? 0u : ms >= 4294967295.0 ? 0xFFFFFFFFu : U32(ms);
    object->modifyStorm(F32(atof(argv[2])), fadeMs);
}
