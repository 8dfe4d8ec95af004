// The social state an avatar carries for its member: buddy and ignore lists, the relation
// flags toward the local member, presence, role and exemption masks and the display flags.
// Player owns one and its social operations (playerSocial*.cpp) keep it.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "platform/types.h"

struct PlayerSocialState {
    // No display points.
    static constexpr S32 NoDisplayPoints = -999;
    static constexpr U32 ChatPreviewLength = 127;
    // What a client keeps of a preview it receives, with its terminator.
    static constexpr U32 ReceivedPreviewBytes = 256;
    static constexpr U32 ExemptionBits = 8;

    Vector<SimObjectId> buddies;
    Vector<SimObjectId> ignores;
    // Toward the local member; set by its scripts, never sent.
    bool isBuddy = false;
    bool amFave = false;
    bool isIgnore = false;
    bool away = false;
    // A tagged-string id with one reference held; 0 for none.
    U32 awayMessageTag = 0;
    bool typing = false;
    char chatPreview[ChatPreviewLength + 1] = "";
    char receivedPreview[ReceivedPreviewBytes] = "";
    U32 rolesMask = 0;
    U32 exemptionsMask = 0;
    bool showOnRadar = false;
    bool canHandleMusicRequest = false;
    bool halloweenFootprint = false;
    S32 affinityLevel = 0;
    S32 displayPoints = NoDisplayPoints;
    // Written by the name display over avatars.
    F32 proximityValue = 0.0f;
};
