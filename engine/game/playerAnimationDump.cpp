// Player: the animation-state dump scripts ask for while tuning the avatar's animations.
#include "game/player.h"

#include "core/log.h"
#include "game/playerData.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace {

// Pelvis to head: the bones the first-person view controls.
constexpr U32 SpineNodeCount = 6;

} // namespace

// Each shape sequence is listed with the action that plays it (-1 and no name for none).
void Player::dumpAnimationState() {
    const ActionAnimation& anim = mActionAnimation;
    const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
    Con::logInfo("Current Action: %s", currentActionName());
    Con::logInfo("is it sitting? %d", mSitting);
    Con::logInfo("mActionAnimation.action = %d", anim.action);
    Con::logInfo("mActionAnimation.animateOnServer = %d", anim.animateOnServer);
    Con::logInfo("mActionAnimation.atEnd = %d", anim.atEnd);
    Con::logInfo("mActionAnimation.firstPerson = %d", anim.firstPerson);
    // With no thread or no shape instance the sequence stays -1, which the range test below
    // rejects, so no duration is printed for it.
    const S32 sequence =
        anim.thread && mShapeInstance ? mShapeInstance->threadSequenceIndex(anim.thread) : -1;
    Con::logInfo("mActionAnimation.sequence = %d", sequence);
    if (shape && sequence >= 0 && U32(sequence) < shape->sequences.size()) {
        Con::logInfo("  sequence->duration %g", shape->sequences[U32(sequence)].duration);
    }
    // A non-null shape proves mShapeInstance is non-null too, since it was read from it. The code
    // below relies on that and tests neither pointer again. Returning here also skips the spine
    // nodes and the blend slots.
    if (!shape || !mPlayerData) {
        return;
    }
    Con::logInfo("shapeInstance thread count %d", mShapeInstance->threadCount());
    for (S32 i = 0; i < mShapeInstance->threadCount(); ++i) {
        Con::logInfo("  thread %d duration %g", i,
                     mShapeInstance->threadDuration(mShapeInstance->threadAt(i)));
    }
    Con::logInfo("shape sequence count %d", S32(shape->sequences.size()));
    for (U32 s = 0; s < shape->sequences.size(); ++s) {
        S32 action = -1;
        // The search stops at the first action that uses the sequence. If actions 3 and 7 both
        // play sequence 5, the line for sequence 5 names action 3.
        for (U32 a = 0; a < mPlayerData->actionCount && action < 0; ++a) {
            if (mPlayerData->actionList[a].sequence == S32(s)) {
                action = S32(a);
            }
        }
        const char* name = action >= 0 ? mPlayerData->actionList[action].name : nullptr;
        Con::logInfo("%d  sequence %d duration %g actionmap %s", S32(s), action,
                     shape->sequences[s].duration, name ? name : "");
    }
    for (U32 i = 0; i < SpineNodeCount; ++i) {
        // A negative entry means the bone has no node in this shape, and must not be passed on as
        // a node index.
        const S32 node = mPlayerData->boneNode[i];
        if (node >= 0) {
            Con::logInfo("SPINE NODE %d state : %d", node,
                         S32(mShapeInstance->nodeControlFlags(node)));
        }
    }
    Con::logInfo("confirming blend load/config");
    for (U32 i = 0; i < BlendSlotCount; ++i) {
        // This duration is in milliseconds, while the thread durations above are printed as
        // threadDuration returns them. Zero also comes back for a slot without a thread, so the
        // message below does not by itself prove that a sequence failed to load.
        const F32 duration = getBlendDuration(S32(i));
        Con::logInfo("  blend %d duration %g", S32(i), duration);
        if (duration == 0.0f) {
            Con::logInfo("     ACK!! blend has no duration! preload failed?");
        }
        Con::logInfo("dumping blend state: %d", S32(i));
        dumpBlendState(S32(i));
    }
}
