// GameTSCtrl's pick: a ray from the last frame's camera through the cursor into the client's
// container, with the own avatar left out in first person and picked by a scaled box.
#include "gui/gameTSCtrl.h"

#include "console/consoleVariables.h"
#include "game/gameConnection.h"
#include "game/gameFrame.h"
#include "game/player.h"
#include "game/playerData.h"
#include "platform/platformString.h"
#include "sim/container.h"

namespace {

// Depth -1 of the unprojection: a point on the ray between the eye and the near plane.
constexpr F32 PickDepth = -1.0f;

bool inFirstPerson() {
    return stringCompareNoCase(Con::getVariableValue("$firstPerson"), "1") == 0;
}

// While it lives the avatar is out of the cast in first person and, with a datablock,
// widened or narrowed by its selection box scale; afterwards it is as before.
class OwnAvatarForPick {
public:
    explicit OwnAvatarForPick(Player* player) : mPlayer(player) {
        if (!mPlayer) {
            return;
        }
        mExcluded = inFirstPerson();
        if (mExcluded) {
            mPlayer->suspendCollision();
        }
        if (auto* data = dynamic_cast<PlayerData*>(mPlayer->getDataBlock())) {
            mScaled = true;
            mScale = mPlayer->getScale();
            const F32 s = data->selfSelectBoxScale;
            mPlayer->setScale(Point3F(mScale.x * s, mScale.y * s, mScale.z));
        }
    }
    ~OwnAvatarForPick() {
        if (mScaled) {
            mPlayer->setScale(mScale);
        }
        if (mExcluded) {
            mPlayer->resumeCollision();
        }
    }
    OwnAvatarForPick(const OwnAvatarForPick&) = delete;
    OwnAvatarForPick& operator=(const OwnAvatarForPick&) = delete;

private:
    Player* mPlayer;
    bool mExcluded = false;
    bool mScaled = false;
    Point3F mScale;
};

} // namespace

bool GameTSCtrl::pickObject(const Point2I& point, Point3F* direction) {
    direction->set(0.0f, 0.0f, 0.0f);
    GameConnection* connection = GameConnection::getConnectionToServer();
    if (!connection || smPickingSuppressed) {
        return false;
    }
    Matrix44F camera;
    Point3F velocity;
    if (!getCameraTransform(&camera, &velocity)) {
        return false;
    }
    Point3F start;
    lastCameraTransform().getColumn(3, start);
    Point3F onRay;
    if (!unproject(Point3F(F32(point.x), F32(point.y), PickDepth), &onRay)) {
        return false;
    }
    Point3F dir = onRay - start;
    dir.normalizeIfLong();
    *direction = dir;
    mLastRayDir = dir;
    mLastRayStart = start;

    OwnAvatarForPick avatar(connection->getPlayerObject());
    mRayInfo = RayHitInfo();
    mRayInfo.pickRequest = true;
    const Point3F end = start + dir * smObjSelRange;
    return Container::clientContainer().rayCast(start, end, U32(smObjSelTypeMasks), &mRayInfo);
}
