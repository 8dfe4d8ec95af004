// ShapeBase: what a client shows when an object is destroyed: the explosion at its centre and
// its debris shape broken into parts, each flying off as a piece of debris.
#include "game/shapeBase.h"

#include "core/log.h"
#include "game/debris.h"
#include "game/explosion.h"
#include "math/mathUtils.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsShapePart.h"

#include <memory>

namespace {

// The widest angle a piece's direction may have from mDamageDir; the narrowest is 0.
constexpr F32 PieceConeDegrees = 50.0f;
constexpr F32 FullTurnDegrees = 360.0f;

// A null or unnamed object gives an empty string, so the %s in the log calls gets valid text.
const char* shapeBaseExplodeNameOf(const SimObject* object) {
    return object && object->getObjectName() ? object->getObjectName() : "";
}

} // namespace

// The explosion and the debris share one centre and both read mDamageDir, so it is reset only
// after both. With no explosion datablock the debris is still thrown.
void ShapeBase::explode() {
    ShapeBaseData* data = mShapeData;
    if (!data) {
        return;
    }
    const Point3F centre = getObjBox().center() + getPosition();
    Matrix44F at = getTransform();
    at.setColumn(3, centre);
    // Without an underwater explosion the ordinary one is used, even when the centre lies in
    // water.
    ExplosionData* explosionData = data->underwaterExplosion && isPointInWater(centre)
                                       ? data->underwaterExplosion
                                       : data->explosion;
    if (explosionData) {
        Explosion* explosion = new Explosion;
        explosion->setDataBlock(explosionData);
        explosion->setTransform(at);
        explosion->placeAt(centre, mDamageDir, 1.0f);
        // An explosion that fails to register is still this method's to free.
        if (!explosion->addToSim()) {
            Con::logError("ShapeBase(%s)::explode: couldn't register explosion",
                          shapeBaseExplodeNameOf(data));
            delete explosion;
        }
    }
    throwDebrisPieces(centre);
    // Back to straight up, so this hit's direction doesn't carry over into a later explosion.
    mDamageDir.set(0.0f, 0.0f, 1.0f);
}

void ShapeBase::throwDebrisPieces(const Point3F& centre) {
    ShapeBaseData* data = mShapeData;
    ResourceObject* entry = data->debrisShapeEntry();
    if (!entry) {
        return;
    }
    // Every piece holds the instance its part draws from; the last one to go deletes it.
    const std::shared_ptr<TSShapeInstance> source = std::make_shared<TSShapeInstance>(entry, true);
    Vector<ShapePart*> parts;
    ShapePart::breakShape(source.get(), 0, parts, nullptr, nullptr, 0);
    DebrisData* debrisData = data->debrisForPieces();
    for (ShapePart* part : parts) {
        // breakShape hands out raw pointers; each is owned from here on and moved into its piece.
        std::unique_ptr<ShapePart> owned(part);
        Point3F direction;
        // Drawn anew for each part, so the pieces spread: up to 50 degrees off mDamageDir, at any
        // turn around it.
        mRandomDirectionInCone(direction, mDamageDir, 0.0f, PieceConeDegrees, 0.0f,
                               FullTurnDegrees);
        Debris* piece = new Debris;
        piece->setDataBlock(debrisData);
        piece->setPart(source, std::move(owned));
        piece->setTransform(getTransform());
        piece->setPositionVelocity(centre, direction);
        if (!piece->addToSim()) {
            Con::logWarning("Could not register debris for class: %s",
                            shapeBaseExplodeNameOf(data));
            delete piece;
        }
    }
}
