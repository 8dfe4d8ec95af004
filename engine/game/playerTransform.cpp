// Player: placing the avatar in the world.
#include "game/player.h"

#include "math/mathBackend.h"

// Only the yaw turns the body; the head keeps its own rotation.
void Player::setPosition(const Point3F& position, const Point3F& rotation) {
    Matrix44F transform;
    MathBackend::eulerToMatrix(Point3F(0.0f, 0.0f, rotation.z), transform);
    transform.setColumn(3, position);
    SceneObject::setTransform(transform);
    mRotation.z = rotation.z;
}
