// volumeLight: its fields, life, the setters the scripts and the effects pack call, and
// the ghost update.
#include "game/fx/volumeLight.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

#include <cmath>
#include <cstdlib>

IMPLEMENT_CO_NETOBJECT(volumeLight);

// texture has no initialiser in the class, so it must get a valid interned string here before
// anything reads its first character.
volumeLight::volumeLight() {
    addTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    setNetFlags(Ghostable | ScopeAlways);
    texture = internString("", true);
}

volumeLight::~volumeLight() = default;

// The fields are bound by offset with no setter named, so values loaded this way reach the box
// through onAdd.
void volumeLight::registerFields() {
    Parent::registerFields();
    typedef volumeLight V;
    declareScalarField("Texture", TypeFilename, Offset(texture, V));
    declareScalarField("lpDistance", TypeF32, Offset(lpDistance, V));
    declareScalarField("ShootDistance", TypeF32, Offset(shootDistance, V));
    declareScalarField("Xextent", TypeF32, Offset(xExtent, V));
    declareScalarField("Yextent", TypeF32, Offset(yExtent, V));
    declareScalarField("SubdivideU", TypeS32, Offset(subdivideU, V));
    declareScalarField("SubdivideV", TypeS32, Offset(subdivideV, V));
    declareScalarField("FootColour", TypeColorF, Offset(footColour, V));
    declareScalarField("TailColour", TypeColorF, Offset(tailColour, V));
}

// The box is built here because the field values are in place by now; the render transform follows
// once the box is known. The texture is not loaded here: the handle comes from setLTexture, which
// a ghost reaches through unpackUpdate.
bool volumeLight::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    updateLightBox();
    applyRenderTransform(getTransform());
    return true;
}

void volumeLight::onRemove() {
    mShaftTexture = TextureHandle();
    Parent::onRemove();
}

void volumeLight::inspectPostApply() {
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    Parent::inspectPostApply();
    // One mask bit is enough for any edited field, since packUpdate writes the whole shaft state
    // whatever the mask.
    markDirty(StateMask);
}

// The extents count in full to each side, though the foot spans only half of them: the defaults 6,
// 6 and 15 give a box from (-6, -6, -15) to (6, 6, 15).
void volumeLight::updateLightBox() {
    setObjBox(Box3F(Point3F(-xExtent, -yExtent, -shootDistance),
                    Point3F(xExtent, yExtent, shootDistance)));
    // The world box is derived from the object box, so it has to be renewed after it.
    recomputeWorldBox();
}

// ---- Setters ----------------------------------------------------------------------------

void volumeLight::stateChanged() {
    // unpackUpdate also gets here on a ghost, through setLTexture; only the server's object has an
    // update to send.
    if (isServerObject()) {
        markDirty(StateMask);
    }
}

// Null counts as an empty name. The old handle is let go first, so an empty name leaves none, and
// queueRenderImages then skips the light.
void volumeLight::setLTexture(const char* name) {
    texture = internString(name ? name : "", true);
    mShaftTexture = TextureHandle();
    if (texture[0]) {
        mShaftTexture = TextureHandle(texture, KindBitmap, true);
    }
    stateChanged();
}

// The box depends on the extents and the shoot distance alone, so it needs no update here.
void volumeLight::setlpDistance(F32 distance) {
    lpDistance = distance;
    stateChanged();
}

// Like the two extents, this changes the box, so the box and the render transform are brought up
// to date before clients are told.
void volumeLight::setShootDistance(F32 distance) {
    shootDistance = distance;
    updateLightBox();
    applyRenderTransform(getTransform());
    stateChanged();
}

void volumeLight::setXextent(F32 extent) {
    xExtent = extent;
    updateLightBox();
    applyRenderTransform(getTransform());
    stateChanged();
}

void volumeLight::setYextent(F32 extent) {
    yExtent = extent;
    updateLightBox();
    applyRenderTransform(getTransform());
    stateChanged();
}

// The count is stored unchecked; drawShaft draws no bands in this direction for zero or less. A
// count of n gives n + 1 bands, as both edges get one.
void volumeLight::setSubdivideU(S32 count) {
    subdivideU = count;
    stateChanged();
}

void volumeLight::setSubdivideV(S32 count) {
    subdivideV = count;
    stateChanged();
}

// The alpha given here acts on the bands only; the quad at the foot takes its alpha from the fade.
void volumeLight::setfootColour(const ColorF& colour) {
    footColour = colour;
    stateChanged();
}

void volumeLight::settailColour(const ColorF& colour) {
    tailColour = colour;
    stateChanged();
}

// ---- Network ----------------------------------------------------------------------------

U32 volumeLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // The parent's part must come first and the rest in exactly the order unpackUpdate reads it,
    // as the stream carries no field tags. The parent's remaining mask is returned as it is,
    // because nothing of the shaft is put off.
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    stream->writeTransformQuat(getTransform());
    stream->writeSizedString(texture ? texture : "");
    for (F32 value : {lpDistance, shootDistance, xExtent, yExtent}) {
        stream->write(value);
    }
    stream->write(subdivideU);
    stream->write(subdivideV);
    stream->writeColorF(footColour);
    stream->writeColorF(tailColour);
    return remaining;
}

void volumeLight::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After an error in the parent's part the stream position means nothing, so no shaft field is
    // read.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Read whole first: a cut-short update changes nothing.
    Matrix44F transform;
    stream->readTransformQuat(transform);
    char name[Stream::SizedStringBufferSize];
    stream->readSizedString(name);
    // Zeroed so that the checks below see defined values even if a read fails.
    F32 values[4] = {};
    for (F32& value : values) {
        stream->read(&value);
    }
    S32 counts[2] = {};
    stream->read(&counts[0]);
    stream->read(&counts[1]);
    ColorF foot;
    ColorF tail;
    stream->readColorF(&foot);
    stream->readColorF(&tail);
    // These four distances shape the box and the bands, where a NaN or an infinity would spread
    // into every derived point.
    bool finite = true;
    for (F32 value : values) {
        finite = finite && std::isfinite(value);
    }
    if (stream->hasError() || !finite) {
        NetConnection::setPacketErrorAt(__FILE__, __LINE__);
        return;
    }
    // Only the texture goes through its setter, which loads the handle. The rest is assigned
    // directly, so the box is rebuilt once at the end instead of after each value.
    setLTexture(name);
    lpDistance = values[0];
    shootDistance = values[1];
    xExtent = values[2];
    yExtent = values[3];
    subdivideU = counts[0];
    subdivideV = counts[1];
    footColour = foot;
    tailColour = tail;
    // Has to precede updateLightBox, which works out the world box from the current transform.
    setTransform(transform);
    updateLightBox();
    applyRenderTransform(getTransform());
}

// ---- Script methods ---------------------------------------------------------------------

namespace {

// Text that does not start with a number gives 0.
F32 volumeLightTextFloat(const char* text) {
    return F32(std::atof(text));
}

// Reads argv[2] to argv[5], so a caller must guarantee six arguments; both colour methods do so
// with their bounds of 6 and 6.
ColorF volumeLightTextColour(const char* const* argv) {
    return ColorF(volumeLightTextFloat(argv[2]), volumeLightTextFloat(argv[3]),
                  volumeLightTextFloat(argv[4]), volumeLightTextFloat(argv[5]));
}

} // namespace

// The bounds count the two entries ahead of the script's own arguments, so 3 and 3 mean exactly
// one value, found in argv[2].
ConsoleMethod(volumeLight, setLTexture, void, 3, 3, "vlight.setTexture(bitmap)") {
    object->setLTexture(argv[2]);
}

ConsoleMethod(volumeLight, setlpDistance, void, 3, 3, "vlight.setlpDistance(value)") {
    object->setlpDistance(volumeLightTextFloat(argv[2]));
}

ConsoleMethod(volumeLight, setShootDistance, void, 3, 3, "vlight.setShootDistance(value)") {
    object->setShootDistance(volumeLightTextFloat(argv[2]));
}

ConsoleMethod(volumeLight, setXextent, void, 3, 3, "vlight.setXextent(value)") {
    object->setXextent(volumeLightTextFloat(argv[2]));
}

ConsoleMethod(volumeLight, setYextent, void, 3, 3, "vlight.setYextent(value)") {
    object->setYextent(volumeLightTextFloat(argv[2]));
}

ConsoleMethod(volumeLight, setSubdivideU, void, 3, 3, "vlight.setSubdivideU(value)") {
    // Text that is no number becomes 0, which turns off the bands across x.
    object->setSubdivideU(S32(std::atoi(argv[2])));
}

ConsoleMethod(volumeLight, setSubdivideV, void, 3, 3, "vlight.setSubdivideV(value)") {
    object->setSubdivideV(S32(std::atoi(argv[2])));
}

// A call with (1, 0.5, 0, 0.2) sets red 1, green 0.5, blue 0 and alpha 0.2.
ConsoleMethod(volumeLight, setfootColour, void, 6, 6, "vlight.setfootColour(r, g, b, a)") {
    object->setfootColour(volumeLightTextColour(argv));
}

ConsoleMethod(volumeLight, settailColour, void, 6, 6, "vlight.settailColour(r, g, b, a)") {
    object->settailColour(volumeLightTextColour(argv));
}
