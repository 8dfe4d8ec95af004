// AdvancedCamera: its datablock, registration, modes and the per-frame placement.
#include "game/advancedCamera.h"

#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/avatarFacts.h"
#include "math/mScalar.h"
#include "math/mathBackend.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "platform/frameDecay.h"
#include "platform/platformString.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <cmath>

// Places the camera every frame from a player object, an optional target and the current mode.
// advanceFrame first takes in the orbit steering, then asks wantedPosition for the mode's ideal
// point, lets followTerrain adjust its height, and has moveTowards glide there and aim at
// lookAtPoint. The offsets and limits are copied from the datablock in onAdd and can then be
// changed per camera. Script steers the orbit through global variables that are read and reset
// each frame. Player and target are held through relink, which keeps tick order and delete notices
// in step with the two slots.
IMPLEMENT_CO_DATABLOCK(AdvancedCameraData);
IMPLEMENT_CO_NETOBJECT(AdvancedCamera);

namespace {

constexpr F32 RadiansToDegrees = 57.295776f;
constexpr F32 TerrainTolerance = 0.2f;
// A world height at which the downward ray ends, not a length.
constexpr F32 GroundDepth = -20000.0f;
// The azimuth is kept in radians, so a full turn in degrees comes back a little short.
constexpr F32 WrapToleranceDegrees = 0.001f;

// When the limits cross, the minimum wins: 5 between a minimum of 10 and a maximum of 3 becomes 3,
// then 10.
F32 clampBetween(F32 value, F32 minimum, F32 maximum) {
    value = value > maximum ? maximum : value; // the maximum first, as the limits may cross
    return value < minimum ? minimum : value;
}

// A set-once global: true, with its value, when it is not empty.
bool takeSetOnce(const char* name, F32& out) {
    // Testing for empty text rather than for zero lets script set a value of 0. The variable is
    // not cleared here; updateOrbitInput does that after reading all three.
    const char* text = Con::getVariableValue(name);
    if (!*text) {
        return false;
    }
    out = stringToFloat(text);
    return true;
}

} // namespace

// ---- Datablock ----------------------------------------------------------------------------

namespace {

typedef AdvancedCameraData CameraBlock;
typedef DataBlockField::Wire W;

// The fields travel in the order of registration; each pair's x and y go as floats.
const DataBlockField AdvancedCameraFields[] = {
    dataBlockField("lookAtOffset", TypePoint3F, Offset(lookAtOffset, CameraBlock))
        .sent(W::Point, 1),
    dataBlockField("thirdPersonOffset", TypePoint3F, Offset(thirdPersonOffset, CameraBlock))
        .sent(W::Point, 2),
    dataBlockField("godViewOffset", TypePoint3F, Offset(godViewOffset, CameraBlock))
        .sent(W::Point, 3),
    dataBlockField("maxTerrainDiff", TypeF32, Offset(maxTerrainDiff, CameraBlock)).sent(W::F32, 4),
    dataBlockField("orbitOffset", TypePoint3F, Offset(orbitOffset, CameraBlock)).sent(W::Point, 5),
    dataBlockField("orbitMinMaxZoom", TypePoint2F, Offset(orbitMinMaxZoom, CameraBlock)),
    dataBlockField("orbitMinMaxDeclination", TypePoint2F,
                   Offset(orbitMinMaxDeclination, CameraBlock)),
    dataBlockField("damping", TypeF32, Offset(damping, CameraBlock)).sent(W::F32, 10),
    dataBlockWireOnly(Offset(orbitMinMaxZoom.x, CameraBlock)).sent(W::F32, 6),
    dataBlockWireOnly(Offset(orbitMinMaxZoom.y, CameraBlock)).sent(W::F32, 7),
    dataBlockWireOnly(Offset(orbitMinMaxDeclination.x, CameraBlock)).sent(W::F32, 8),
    dataBlockWireOnly(Offset(orbitMinMaxDeclination.y, CameraBlock)).sent(W::F32, 9),
};

// No field travels as a change from the default, so the list needs none.
const DataBlockFieldList AdvancedCameraFieldList = {
    AdvancedCameraFields, sizeof(AdvancedCameraFields) / sizeof(AdvancedCameraFields[0]), nullptr};

} // namespace

void AdvancedCameraData::registerFields() {
    Parent::registerFields();
    declareFieldList(AdvancedCameraFieldList);
}

// unpackFromStream must read in this same order, parent data first, or the rest of the stream is
// misread.
void AdvancedCameraData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(AdvancedCameraFieldList, this, stream);
}

void AdvancedCameraData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(AdvancedCameraFieldList, this, stream);
}

// ---- Registration -------------------------------------------------------------------------

AdvancedCamera::AdvancedCamera() {
    // The camera is not ghosted in normal play; onEditorEnable turns ghosting on and
    // onEditorDisable turns it off again.
    clearNetFlags(Ghostable);
    addTypeMask(CameraObjectType);
}

bool AdvancedCamera::onAdd() {
    // A camera without a datablock cannot be added, since the copies below read from it.
    if (!Parent::onAdd() || !mCameraData) {
        return false;
    }
    // These copies overwrite whatever the setters stored before this point, and a datablock
    // assigned later does not refresh them. maxTerrainDiff is not copied; followTerrain reads it
    // from the datablock.
    mLookAtOffset = mCameraData->lookAtOffset;
    mThirdPersonOffset = mCameraData->thirdPersonOffset;
    mGodViewOffset = mCameraData->godViewOffset;
    mOrbitOffset = mCameraData->orbitOffset;
    mOrbitMinZoom = mCameraData->orbitMinMaxZoom.x;
    mOrbitMaxZoom = mCameraData->orbitMinMaxZoom.y;
    mOrbitMinDeclination = mCameraData->orbitMinMaxDeclination.x;
    mOrbitMaxDeclination = mCameraData->orbitMinMaxDeclination.y;
    mDamping = mCameraData->damping;
    recomputeWorldBox();
    addToWorld();
    // The script callback comes last, when the camera is fully set up and in the world; onRemove
    // undoes the steps in reverse.
    scriptOnAdd();
    return true;
}

void AdvancedCamera::onRemove() {
    scriptOnRemove();
    removeFromWorld();
    Parent::onRemove();
}

bool AdvancedCamera::onNewDataBlock(GameBaseData* dataBlock) {
    AdvancedCameraData* data = dynamic_cast<AdvancedCameraData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // Stored before the script callback, so that script already sees the new datablock in use.
    mCameraData = data;
    scriptOnNewDataBlock();
    return true;
}

void AdvancedCamera::onDeleteNotify(SimObject* object) {
    Parent::onDeleteNotify(object);
    // Objects are matched by id, and the test for 0 keeps an empty slot from matching.
    if (mPlayer.getId() != 0 && object->getId() == mPlayer.getId()) {
        mPlayer = nullptr;
    }
    if (mTarget.getId() != 0 && object->getId() == mTarget.getId()) {
        mTarget = nullptr;
    }
}

void AdvancedCamera::onEditorEnable() {
    setNetFlags(Ghostable);
}

void AdvancedCamera::onEditorDisable() {
    clearNetFlags(Ghostable);
}

void AdvancedCamera::cameraScopeQuery(NetConnection* connection, CameraScopeQuery* query) {
    // Keeps the player in scope for this connection, in addition to what the parent's query finds.
    if (GameBase* player = mPlayer.getObject()) {
        connection->scopeObject(player);
    }
    Parent::cameraScopeQuery(connection, query);
}

void AdvancedCamera::getCameraTransform(F32*, Matrix44F* transform) {
    getEyeTransform(transform);
}

F32 AdvancedCamera::getDamageFlash() const {
    ShapeBase* player = dynamic_cast<ShapeBase*>(mPlayer.getObject());
    // On the server the camera shows the player's flash instead of its own; on the client, or
    // without a player, the parent's value is used. getWhiteOut follows the same rule.
    return isServerObject() && player ? player->getDamageFlash() : Parent::getDamageFlash();
}

F32 AdvancedCamera::getWhiteOut() const {
    ShapeBase* player = dynamic_cast<ShapeBase*>(mPlayer.getObject());
    return isServerObject() && player ? player->getWhiteOut() : Parent::getWhiteOut();
}

// ---- Modes and objects --------------------------------------------------------------------

bool AdvancedCamera::setMode(S32 mode) {
    // Objects are checked only at the moment of the change, and a refused mode leaves the current
    // one in force. Player and target must therefore be set first.
    switch (mode) {
    case TrackMode:
    case GodViewMode:
    case ThirdPersonMode:
    case OrbitMode:
        if (!mPlayer.getObject()) {
            Con::logError("AdvancedCamera: missing player object prior to changing mode");
            return false;
        }
        break;
    case ThirdPersonTargetMode:
        if (!mPlayer.getObject() || !mTarget.getObject()) {
            Con::logError(
                "AdvancedCamera: missing player and target object prior to changing mode");
            return false;
        }
        break;
    case StaticMode:
        break;
    default:
        Con::logError("Unknown camera mode called");
        return false;
    }
    mMode = mode;
    return true;
}

void AdvancedCamera::relink(SimObjectPtr<GameBase>& slot, GameBase* object) {
    GameBase* old = slot.getObject();
    if (old == object) {
        return;
    }
    if (old) {
        // Both slots share the camera's one tick-after link, so it is cleared only if it still
        // points at the object being replaced.
        if (tickAfterObject() == old) {
            clearTickAfter();
        }
        removeDeleteWatch(old);
    }
    slot = object;
    if (object) {
        // Ticking after the followed object lets the camera work from that object's newest state.
        // The delete watch brings the call to onDeleteNotify that empties the slot.
        tickAfter(object);
        addDeleteWatch(object);
    }
}

void AdvancedCamera::setPlayerObject(GameBase* object) {
    relink(mPlayer, object);
}

void AdvancedCamera::setTargetObject(GameBase* object) {
    relink(mTarget, object);
}

void AdvancedCamera::setOrbitMinMaxZoom(F32 minimum, F32 maximum) {
    mOrbitMinZoom = minimum;
    mOrbitMaxZoom = maximum;
}

void AdvancedCamera::setOrbitMinMaxDeclination(F32 minimum, F32 maximum) {
    mOrbitMinDeclination = minimum;
    mOrbitMaxDeclination = maximum;
}

// ---- Per-frame placement ------------------------------------------------------------------

void AdvancedCamera::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    // Must come before wantedPosition, which reads the azimuth, declination and zoom it changes.
    updateOrbitInput(seconds);
    Point3F wanted = wantedPosition();
    if (mFollowTerrain == 1 && dynamic_cast<ShapeBase*>(mPlayer.getObject())) {
        wanted = followTerrain(wanted);
    }
    moveTowards(wanted);
    if (getControllingClient() && getContainer()) {
        updateWaterCoverage();
    }
}

Point3F AdvancedCamera::wantedPosition() {
    // Relies on TrackMode being the lowest mode and StaticMode the highest.
    if (mMode > StaticMode || mMode < TrackMode) {
        Con::logError("process tick with no mode");
        return Point3F();
    }
    // Both modes stand at the set position and need no player for it; they differ in moveTowards,
    // where only TrackMode turns to the player.
    if (mMode == TrackMode || mMode == StaticMode) {
        return mStaticPosition;
    }
    ShapeBase* player = dynamic_cast<ShapeBase*>(mPlayer.getObject());
    ShapeBase* target = dynamic_cast<ShapeBase*>(mTarget.getObject());
    if (!player || (mMode == ThirdPersonTargetMode && !target)) {
        return Point3F();
    }
    // The render transform is used so that the camera follows the player as drawn.
    const Matrix44F& r = player->getRenderTransform();
    const AvatarFacts* avatar =
        player->isClassPlayer() ? dynamic_cast<const AvatarFacts*>(player) : nullptr;
    Point3F w;
    switch (mMode) {
    case GodViewMode:
        return player->renderPosition() + mGodViewOffset;
    case ThirdPersonMode:
        // The distance behind the player swings with the head pitch, while the height is added
        // afterwards along world z and does not tilt. The sideways offset is not used here.
        if (mVerticalFreedom && avatar) {
            Matrix44F pitch;
            MathBackend::eulerToMatrix(Point3F(avatar->getHeadPitch(), 0.0f, 0.0f), pitch);
            Matrix44F m = r;
            m.postMultiply(pitch);
            m.transformPointTo(Point3F(0.0f, mThirdPersonOffset.y, 0.0f), w);
            return w + Point3F(0.0f, 0.0f, mThirdPersonOffset.z);
        }
        r.transformPointTo(mThirdPersonOffset, w);
        return w;
    case ThirdPersonTargetMode: {
        // The y offset runs along the line from player to target. With the target straight ahead
        // along y and an offset of (0, -2, 2), the camera sits 2 behind the player and 2 up, with
        // the target beyond the player.
        Point3F d = target->getPosition() - player->getPosition();
        d.normalize();
        Point3F x, z;
        r.getColumn(0, x);
        r.getColumn(2, z);
        r.getColumn(3, w);
        return w + x * mThirdPersonOffset.x + d * mThirdPersonOffset.y + z * mThirdPersonOffset.z;
    }
    default: // orbit
        // The orbit centre turns with the player, but the angles are in world axes, so a turning
        // player does not swing the camera. Declination is measured from straight up: 45 degrees
        // with azimuth 90 and zoom 10 gives about (0, 7.07, 7.07) from the centre.
        r.transformPointTo(mOrbitOffset, w);
        return w + Point3F(std::sin(mDeclination) * std::cos(mAzimuth),
                           std::sin(mDeclination) * std::sin(mAzimuth), std::cos(mDeclination)) *
                       mZoom;
    }
}

void AdvancedCamera::updateOrbitInput(F32 seconds) {
    F32 value = 0.0f;
    if (takeSetOnce("$advCamera::azimuth", value)) {
        mAzimuth = value * Math::DegreesToRadians;
    }
    if (takeSetOnce("$advCamera::declination", value)) {
        mDeclination = value * Math::DegreesToRadians;
    }
    if (takeSetOnce("$advCamera::zoomDistance", value)) {
        mZoom = value;
    }
    // Limits are in degrees and the angle in radians. The clamp runs each frame, even without new
    // input, so changed limits take effect at once.
    mDeclination = clampBetween(mDeclination, mOrbitMinDeclination * Math::DegreesToRadians,
                                mOrbitMaxDeclination * Math::DegreesToRadians);
    mZoom = clampBetween(mZoom, mOrbitMinZoom, mOrbitMaxZoom);
    // Emptied so that each value acts for one frame only.
    Con::setVariableValue("$advCamera::azimuth", "");
    Con::setVariableValue("$advCamera::declination", "");
    Con::setVariableValue("$advCamera::zoomDistance", "");

    // Input adds to a velocity instead of moving the camera directly, so the motion carries on and
    // fades after the input stops.
    mYawVelocity += Con::getVariableFloat("$advCamera::Yaw", 0.0f) * seconds;
    mPitchVelocity += Con::getVariableFloat("$advCamera::Pitch", 0.0f) * seconds;
    mZoomVelocity += Con::getVariableFloat("$advCamera::Zoom", 0.0f) * seconds;
    Con::setVariableFloat("$advCamera::Yaw", 0.0f);
    Con::setVariableFloat("$advCamera::Pitch", 0.0f);
    Con::setVariableFloat("$advCamera::Zoom", 0.0f);

    // The velocity is added whole each frame, in degrees; only the limit in the direction of
    // travel needs testing.
    const F32 declination = mDeclination * RadiansToDegrees + mPitchVelocity;
    if (mPitchVelocity < 0.0f) {
        mDeclination = std::fmax(declination, mOrbitMinDeclination) * Math::DegreesToRadians;
    } else if (mPitchVelocity > 0.0f) {
        mDeclination = std::fmin(declination, mOrbitMaxDeclination) * Math::DegreesToRadians;
    }
    F32 azimuth = mAzimuth * RadiansToDegrees + mYawVelocity;
    if (mYawVelocity > 0.0f) {
        // Keeps the angle within one turn: 350 plus 20 becomes 10, and below, 10 minus 20 becomes
        // 350.
        mAzimuth = (azimuth >= 360.0f - WrapToleranceDegrees ? azimuth - 360.0f : azimuth) *
                   Math::DegreesToRadians;
    } else if (mYawVelocity < 0.0f) {
        mAzimuth =
            (azimuth <= WrapToleranceDegrees ? azimuth + 360.0f : azimuth) * Math::DegreesToRadians;
    }
    if (mZoomVelocity < 0.0f) {
        mZoom = std::fmax(mZoom + mZoomVelocity, mOrbitMinZoom);
    } else if (mZoomVelocity > 0.0f) {
        mZoom = std::fmin(mZoom + mZoomVelocity, mOrbitMaxZoom);
    }
    // Damping is the share of velocity left after a tenth of a second. At 0.25, a frame of 0.05 s
    // keeps half, so two such frames slow it as much as one of 0.1 s.
    const F32 decay = std::pow(mDamping, seconds * 10.0f);
    mYawVelocity *= decay;
    mPitchVelocity *= decay;
    mZoomVelocity *= decay;
}

bool AdvancedCamera::lookAtPoint(Point3F& out) {
    GameBase* object = nullptr;
    // StaticMode matches neither case, so it has no look-at point and the result is false.
    if (mMode == TrackMode || mMode == GodViewMode || mMode == ThirdPersonMode ||
        mMode == OrbitMode) {
        object = mPlayer.getObject();
    } else if (mMode == ThirdPersonTargetMode) {
        object = mTarget.getObject();
    }
    ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
    if (!shape) {
        return false;
    }
    // The offset is in the object's own axes and turns with it.
    shape->getRenderTransform().transformPointTo(mLookAtOffset, out);
    return true;
}

void AdvancedCamera::moveTowards(const Point3F& wanted) {
    const Point3F current = SceneObject::getPosition();
    F32 a = frameDecayFactor(0.2f, 0.3333f, 1, nullptr);
    // Before frames are counted the factor is -1: the camera goes straight to the point.
    if (a < 0.0f || a > 1.0f) {
        a = 1.0f;
    }
    // A factor of 0.25 covers a quarter of the remaining way, so steps shrink as the camera gets
    // closer.
    const Point3F next = current * (1.0f - a) + wanted * a;
    Matrix44F orientation;
    if (dynamic_cast<ShapeBase*>(mPlayer.getObject()) && mMode != StaticMode) {
        Point3F look;
        if (!lookAtPoint(look)) {
            look = Point3F();
        }
        // Aimed from the new position, not the current one, so the object stays centred while the
        // camera moves.
        Point3F d = look - next;
        d.normalize();
        F32 yaw = 0.0f;
        F32 pitch = 0.0f;
        mYawPitchFromDirection(d, yaw, pitch);
        // Kept so that the other branch can hold the last heading once the mode is static or the
        // player is gone.
        mRotation.z = yaw;
        mRotation.x = -pitch;
        mOrientationFromDirection(orientation, d);
    } else {
        Matrix44F yaw;
        Matrix44F pitch;
        MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, mRotation.z), yaw);
        MathBackend::eulerToMatrix(Point3F(mRotation.x, 0.0f, 0.0f), pitch);
        // Pitch is applied first and yaw second, which keeps the horizon level.
        yaw.postMultiply(pitch);
        orientation = yaw;
    }
    orientation.setColumn(3, next);
    SceneObject::setTransform(orientation);
    markDirty(PositionMask);
}

// Below the wanted height by 0.2 up to maxTerrainDiff the point goes to that height; a point
// above it drops by maxTerrainDiff; far below it rises by maxTerrainDiff.
Point3F AdvancedCamera::followTerrain(const Point3F& position) {
    RayHitInfo hit;
    hit.clearForCast();
    // The ray goes straight down, so ground above the point is not found; on a miss the point
    // stays as it is.
    if (!Container::clientContainer().rayCast(
            position, Point3F(position.x, position.y, GroundDepth), TerrainMask, &hit)) {
        return position;
    }
    const F32 maxDiff = mCameraData ? mCameraData->maxTerrainDiff : 0.0f;
    const F32 height = hit.point.z;
    const F32 above = position.z - height;
    // The third-person height serves as the target in every mode.
    const F32 wantedZ = mThirdPersonOffset.z;
    const F32 error = wantedZ - above;
    if (std::fabs(error) < TerrainTolerance) {
        return position;
    }
    if (error < 0.0f) {
        // With maxDiff 2 and a wanted height of 2, a point 5 above the ground drops to 3.
        return Point3F(position.x, position.y, position.z - maxDiff);
    }
    if (error < maxDiff) {
        // With ground at 10, a wanted height of 2 and the point at 10.5, the error of 1.5 is under
        // a maxDiff of 2, so z becomes 12.
        return Point3F(position.x, position.y, height + wantedZ);
    }
    // With a wanted height of 5, maxDiff 2 and a point 1 above the ground, the point rises by 2.
    // With both values at 2 and the point on the ground, the sum is not above 2, and the last line
    // gives the full height.
    if (above + wantedZ > maxDiff) {
        return Point3F(position.x, position.y, position.z + maxDiff);
    }
    return Point3F(position.x, position.y, height + wantedZ);
}
