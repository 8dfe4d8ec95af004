// CollisionState: releasing the pair's nodes.
#include "collision/collisionState.h"

CollisionState::~CollisionState() {
    if (nodeA) {
        CollisionNodePool::release(nodeA);
    }
    if (nodeB) {
        CollisionNodePool::release(nodeB);
    }
}
