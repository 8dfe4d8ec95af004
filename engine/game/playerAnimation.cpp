// Player: the action and arm animations, idle variation and the move-animation map.
#include "game/player.h"

#include "game/playerData.h"
#include "platform/platformString.h"
#include "ts/tsShapeInstance.h"

bool Player::setArmThread(S32 action) {
    return false;
}

void Player::setActionThread(S32 action, bool forward, bool hold, bool wait, bool firstPerson,
                             bool force, F32 transitionTime, F32 prerollMs) {}

void Player::updateActionThread() {}

void Player::pickIdleAnimation() {}

S32 Player::getMappedMoveAnimation(S32 index) {
    return NoAnimation;
}

S32 Player::searchActionFrom1(const char* name) const {
    return NoAnimation;
}

bool Player::isSittingAction() const {
    return false;
}
