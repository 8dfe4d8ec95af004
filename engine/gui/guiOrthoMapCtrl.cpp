// GuiOrthoMapCtrl: the map's frame, placing, turning and fading the markers, script methods.
#include "gui/guiOrthoMapCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/stringTable.h"
#include "gui/guiBitmapCtrl.h"
#include "math/mathTypes.h"
#include "platform/platformString.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cmath>

// Keeps map markers on top of the world objects they stand for. On each render the reference
// object is looked up by id, and each visible child whose "worldObject" field names a scene object
// goes through placeChild. That method projects the object's position onto the two map edges and
// moves the child there; a bitmap child is also turned to the object's heading. When a reference
// exists, modulate then tints the bitmap by the height difference.
IMPLEMENT_CONOBJECT(GuiOrthoMapCtrl);

namespace {

// Null or empty text, an unknown object and an object that is not a SceneObject all give null,
// which render takes as "leave this child where it is".
SceneObject* sceneObjectOf(const char* text) {
    return text && *text ? dynamic_cast<SceneObject*>(Sim::lookupObject(text)) : nullptr;
}

F32 dot(const Point3F& a, const Point3F& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace

// The default frame is the unit square, with x running right and y running down, so both edges
// have a length and placeChild works before a script sets the corners.
GuiOrthoMapCtrl::GuiOrthoMapCtrl()
    : mUpperLeft(0.0f, 0.0f, 0.0f), mUpperRight(1.0f, 0.0f, 0.0f), mLowerLeft(0.0f, 1.0f, 0.0f),
      mUnitAltitudeOffset(0.0f, 0.0f, 0.0f), mFarAboveColor(0.2f, 0.2f, 0.2f, 0.2f),
      mFarBelowColor(0.2f, 0.2f, 0.2f, 0.2f) {}

void GuiOrthoMapCtrl::registerFields() {
    typedef GuiOrthoMapCtrl C;
    Parent::registerFields();
    beginFieldGroup("Coords");
    declareScalarField("upperLeft", TypePoint3F, Offset(mUpperLeft, C));
    declareScalarField("upperRight", TypePoint3F, Offset(mUpperRight, C));
    declareScalarField("lowerLeft", TypePoint3F, Offset(mLowerLeft, C));
    declareScalarField("unitAltitudeOffset", TypePoint3F, Offset(mUnitAltitudeOffset, C));
    endFieldGroup("Coords");
    beginFieldGroup("BitmapChildrenModulation");
    declareScalarField("farAboveColorModulation", TypeColorF, Offset(mFarAboveColor, C));
    // Heights are signed: the far-below distance is negative (-6 by default), while nearDistance
    // is one positive value used on both sides.
    declareScalarField("farAboveDistance", TypeF32, Offset(mFarAboveDistance, C));
    declareScalarField("farBelowColorModulation", TypeColorF, Offset(mFarBelowColor, C));
    declareScalarField("farBelowDistance", TypeF32, Offset(mFarBelowDistance, C));
    declareScalarField("nearDistance", TypeF32, Offset(mNearDistance, C));
    endFieldGroup("BitmapChildrenModulation");
}

S32 GuiOrthoMapCtrl::getReferenceObject() const {
    // The stored id stays even when it resolves to nothing, so the same id counts again once a
    // scene object has it.
    return dynamic_cast<SceneObject*>(Sim::lookupObjectById(SimObjectId(mReferenceId))) ? mReferenceId : 0;
}

void GuiOrthoMapCtrl::modulate(GuiBitmapCtrl* bitmap, F32 h) const {
    const bool below = h < 0.0f;
    const ColorF& far = below ? mFarBelowColor : mFarAboveColor;
    // Both range and distance are negative below the reference, so their quotient is positive.
    // With the defaults, h = -3.5 gives -2.5 / -5 = 0.5. Within nearDistance the quotient turns
    // negative and clamps to 0, which means no tint.
    const F32 range = below ? mFarBelowDistance + mNearDistance : mFarAboveDistance - mNearDistance;
    const F32 distance = below ? h + mNearDistance : h - mNearDistance;
    const F32 t = std::fabs(range) <= 0.01f ? 0.0f : std::clamp(distance / range, 0.0f, 1.0f);
    // Blends from white to the far colour: t = 0.5 with a channel of 0.2 gives 0.6, stored as 153.
    // Alpha goes through the same blend, so markers also turn transparent.
    auto channel = [t](F32 value) { return U8(S32(((1.0f - t) + t * value) * 255.0f + 0.5f)); };
    bitmap->setModulationColor(
        ColorI(channel(far.red), channel(far.green), channel(far.blue), channel(far.alpha)));
}

void GuiOrthoMapCtrl::placeChild(GuiControl* child, SceneObject* object, SceneObject* reference) {
    const Point3F p = object->getPosition();
    // Height shifts the point sideways by the offset per unit of altitude, so a map drawn at a
    // slant can still line up with raised objects.
    const Point3F ground(p.x + mUnitAltitudeOffset.x * p.z, p.y + mUnitAltitudeOffset.y * p.z,
                         0.0f);
    const Point3F r = ground - mUpperLeft;
    const Point3F right = mUpperRight - mUpperLeft;
    const Point3F down = mLowerLeft - mUpperLeft;
    const F32 rightSq = dot(right, right);
    const F32 downSq = dot(down, down);
    // A frame with a collapsed edge would divide by zero below, so the child keeps its old place.
    if (rightSq < 0.00001f || downSq < 0.00001f) {
        return;
    }
    const Point2I& extent = child->getExtent();
    // The projection gives the fraction along the edge, 0 at the upper left and 1 at the far
    // corner. An object a quarter of the way along a 200 pixel wide map lands at 50, and a 16
    // pixel marker then starts at 42 so that its centre sits on the point.
    const S32 x = S32(dot(r, right) / rightSq * F32(mBounds.extent.x) + 0.5f) - extent.x / 2;
    const S32 y = S32(dot(r, down) / downSq * F32(mBounds.extent.y) + 0.5f) - extent.y / 2;
    child->resize(Point2I(x, y), extent);
    auto* bitmap = dynamic_cast<GuiBitmapCtrl*>(child);
    if (!bitmap) {
        return;
    }
    const F32 length = std::sqrt(downSq);
    const F32 dx = down.x / length;
    const F32 dy = down.y / length;
    Point3F forward;
    object->getTransform().getColumn(1, forward);
    // Rounding can push the product slightly past 1, where acos would return NaN, hence the clamp.
    const F32 cosine = std::clamp(dx * forward.x + dy * forward.y, -1.0f, 1.0f);
    F32 angle = std::acos(cosine);
    // acos gives only the size of the angle; the cross product of the two directions supplies its
    // sign.
    if (dy * forward.x - forward.y * dx > 0.0f) {
        angle = -angle;
    }
    // The angle is measured from the map's down edge, so half a turn is added: an object facing up
    // the map gets pi + pi, a full turn, and its bitmap appears unrotated.
    bitmap->setRotRadians(angle + F32(M_PI));
    if (reference) {
        modulate(bitmap, p.z - reference->getPosition().z);
    }
}

void GuiOrthoMapCtrl::render(const Point2I& offset, const RectI& updateRect) {
    // Looking the id up on every render avoids holding a pointer to an object that may have been
    // deleted.
    SceneObject* reference = dynamic_cast<SceneObject*>(Sim::lookupObjectById(SimObjectId(mReferenceId)));
    const StringTableEntry field = internString("worldObject", false);
    for (SimObject* member : *this) {
        // The cast is unchecked, so every member of this control must be a GuiControl.
        auto* child = static_cast<GuiControl*>(member);
        if (!child->isVisible()) {
            continue;
        }
        if (SceneObject* object = sceneObjectOf(child->getFieldByName(field, nullptr))) {
            placeChild(child, object, reference);
        }
    }
    // The parent's render comes last so that it works with the positions and tints just set.
    Parent::render(offset, updateRect);
}

ConsoleMethod(GuiOrthoMapCtrl, setReferenceObject, void, 3, 3, "(id)") {
    object->setReferenceObject(stringToInt(argv[2]));
}

ConsoleMethod(GuiOrthoMapCtrl, getReferenceObj, S32, 2, 2, "()") {
    return object->getReferenceObject();
}
