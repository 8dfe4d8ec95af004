// GuiCrossHairHud: the first-person test, the ray along the camera and the damage bar of
// the named shape it meets.
#include "gui/guiCrossHairHud.h"

#include "console/consoleTypes.h"
#include "dgl/draw2D.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mathTypes.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <algorithm>

// Draws the inherited bitmap while the connection's control object is a player or vehicle and the
// camera position is exactly 0, then casts a ray along the camera and shows the damage state of a
// named shape it meets. render decides in stages, each with its own early return, so the bitmap
// still appears when the later camera or scene graph check fails. drawDamage only paints what
// render hands it, but it also overwrites the alpha of the two colour fields at each call.
IMPLEMENT_CONOBJECT(GuiCrossHairHud);

namespace {

// Terrain, interiors and shapes.
constexpr U32 CrossHairRayMask = TerrainObjectType | InteriorObjectType | ShapeBaseObjectType;

} // namespace

GuiCrossHairHud::GuiCrossHairHud()
    : mDamageFillColor(0.0f, 1.0f, 0.0f, 1.0f), mDamageFrameColor(1.0f, 0.6f, 0.0f, 1.0f),
      mDamageRect(50, 4), mDamageOffset(0, 32) {}

void GuiCrossHairHud::registerFields() {
    typedef GuiCrossHairHud C;
    Parent::registerFields();
    beginFieldGroup("Damage");
    declareScalarField("damageFillColor", TypeColorF, Offset(mDamageFillColor, C));
    declareScalarField("damageFrameColor", TypeColorF, Offset(mDamageFrameColor, C));
    declareScalarField("damageRect", TypePoint2I, Offset(mDamageRect, C));
    declareScalarField("damageOffset", TypePoint2I, Offset(mDamageOffset, C));
    endFieldGroup("Damage");
}

void GuiCrossHairHud::render(const Point2I& offset, const RectI& updateRect) {
    GameConnection* connection = GameConnection::getConnectionToServer();
    ShapeBase* control = connection ? connection->getControlObject() : nullptr;
    if (!control || !(control->getTypeMask() & (PlayerObjectType | VehicleObjectType)) ||
        connection->cameraPos() != 0.0f) {
        return;
    }
    Parent::render(offset, updateRect);

    Matrix44F camera;
    if (!connection->getControlCameraTransform(0.0f, &camera) || !gClientSceneGraph) {
        return;
    }
    Point3F start, forward;
    // Column 3 of the transform holds the camera's position and column 1 its forward axis; the ray
    // reaches as far as the scene is visible.
    camera.getColumn(3, start);
    camera.getColumn(1, forward);
    const Point3F end = start + forward * gClientSceneGraph->getVisibleDistance();
    RayHitInfo hit;
    // The ray starts at the control object's own camera, so that object is taken out of collision
    // for the cast; otherwise the ray could meet it first. No return may come between the suspend
    // and the resume.
    control->suspendCollision();
    const bool met = Container::clientContainer().rayCast(start, end, CrossHairRayMask, &hit);
    control->resumeCollision();
    auto* shape = met ? dynamic_cast<ShapeBase*>(hit.object) : nullptr;
    if (shape && shape->getShapeName()) {
        const Point2I centre(updateRect.point.x + updateRect.extent.x / 2,
                             updateRect.point.y + updateRect.extent.y / 2);
        drawDamage(centre + mDamageOffset, shape->getDamagePercent(), 1.0f);
    }
}

void GuiCrossHairHud::drawDamage(const Point2I& point, F32 damage, F32 opacity) {
    mDamageFillColor.alpha = opacity;
    mDamageFrameColor.alpha = opacity;
    // The bar shows what is left: damage 0.25 gives 0.75. Values outside 0 to 1 end as a full or
    // an empty bar.
    const F32 value = std::clamp(1.0f - damage, 0.0f, 1.0f);
    const RectI outer(point.x - mDamageRect.x / 2, point.y, mDamageRect.x, mDamageRect.y);
    Draw2D::frameRect(outer, mDamageFrameColor.toColorI());
    // With the default width of 50 and a value of 0.75, 49 * 0.75 = 36.75 is cut to 36 pixels. A
    // width of 1 is widened to 2, and 0 draws the frame alone.
    S32 width = S32(F32(mDamageRect.x - 1) * value);
    if (width == 1) {
        width = 2;
    }
    if (width > 0) {
        Draw2D::solidRect(RectI(outer.point.x + 1, outer.point.y + 1, width, mDamageRect.y - 1),
                          mDamageFillColor.toColorI());
    }
}
