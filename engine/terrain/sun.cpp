// Sun: fields, the ghost form and the per-frame light.
#include "terrain/sun.h"

#include "console/consoleTypes.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "lighting/missionLightingFilter.h"
#include "math/mScalar.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>

IMPLEMENT_CO_NETOBJECT(Sun);

namespace {

// The order red, green, blue, alpha must match readColor, as the stream carries no labels.
void writeColor(BitStream* stream, const ColorF& color) {
    stream->write(color.red);
    stream->write(color.green);
    stream->write(color.blue);
    stream->write(color.alpha);
}

void readColor(BitStream* stream, ColorF& color) {
    stream->read(&color.red);
    stream->read(&color.green);
    stream->read(&color.blue);
    stream->read(&color.alpha);
}

} // namespace

Sun::Sun() {
    setNetFlags(Ghostable | ScopeAlways);
    mLight.type = LightDescription::Vector;
    // A starting value: packUpdate replaces it on the server with the direction from the two
    // angles, and unpackUpdate on the client with the one received.
    mLight.direction = Point3F(0.0f, 0.707f, -0.707f);
    mLight.color = ColorF(0.7f, 0.7f, 0.7f, 1.0f);
    mLight.ambientColor = ColorF(0.3f, 0.3f, 0.3f, 1.0f);
    mRenderLight = mLight;
}

void Sun::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    // The direction is not a field, as it is derived from these two angles.
    declareScalarField("azimuth", TypeF32, Offset(mAzimuth, Sun));
    declareScalarField("elevation", TypeF32, Offset(mElevation, Sun));
    declareScalarField("color", TypeColorF, Offset(mLight.color, Sun));
    declareScalarField("ambient", TypeColorF, Offset(mLight.ambientColor, Sun));
    endFieldGroup("Misc");
}

void Sun::conform() {
    mLight.direction.normalize();
    mLight.color.clampToUnit();
    mLight.ambientColor.clampToUnit();
}

bool Sun::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The ghost joins the set of lights if there is one, while the server's object brings its
    // field values into range before they are sent.
    if (isGhost()) {
        if (SimSet* lights = Sim::lightSet()) {
            lights->addObject(this);
        }
    } else {
        conform();
    }
    return true;
}

void Sun::inspectPostApply() {
    // Edited values are brought into range first, so the update carries the corrected colours.
    conform();
    markDirty(UpdateMask);
}

void Sun::registerLights(LightManager* manager, bool) {
    // The filter changes the colours in place, so it works on a fresh copy; applied to mLight it
    // would add up from frame to frame. The copy is a member because the manager is given its
    // address.
    mRenderLight = mLight;
    // The sun is not filed in the scene: it stands outside, in zone 0.
    applyMissionLightingFilter(mRenderLight.color, mRenderLight.ambientColor, 0);
    manager->submitLight(&mRenderLight);
}

Point3F Sun::directionFrom(F32 azimuth, F32 elevation) {
    // An azimuth of 360 becomes 359 and does not wrap to 0.
    const F32 a =
        (azimuth > 0.0f ? (azimuth > 359.0f ? 359.0f : azimuth) : 0.0f) * Math::DegreesToRadians;
    const F32 e = (elevation > -360.0f ? (elevation > 360.0f ? 360.0f : elevation) : -360.0f) *
                  Math::DegreesToRadians;
    // The result has unit length. Elevation 90 points straight down, (0, 0, -1); azimuth 90 with
    // elevation 30 gives about (-0.866, 0, -0.5).
    return Point3F(-std::cos(e) * std::sin(a), -std::cos(e) * std::cos(a), -std::sin(e));
}

U32 Sun::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when nothing follows, because unpackUpdate reads it each time. The
    // payload order is direction, colour, ambient on both sides.
    if (stream->writeBool((mask & UpdateMask) != 0)) {
        mLight.direction = directionFrom(mAzimuth, mElevation);
        stream->writePoint3F(mLight.direction);
        writeColor(stream, mLight.color);
        writeColor(stream, mLight.ambientColor);
    }
    return remaining;
}

void Sun::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (!stream->readBool()) {
        return;
    }
    // Read into locals first, so that a stream error leaves the current light unchanged.
    Point3F direction;
    ColorF color;
    ColorF ambient;
    stream->readPoint3F(&direction);
    readColor(stream, color);
    readColor(stream, ambient);
    if (stream->hasError()) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    mLight.direction = direction;
    mLight.color = color;
    mLight.ambientColor = ambient;
}
