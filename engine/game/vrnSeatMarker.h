// VRNSeatMarker: the product's seat. The server keeps whether the seat is taken; each client
// shows a free seat through script ("showSeat") while its own avatar stands near it and is
// not seated, follows the marker when it moves ("moveDisplayedSeat") and hides it again
// ("hideSeat") when the avatar leaves, sits down or the seat is taken.
#pragma once

#include "console/simObjectPtr.h"
#include "game/missionMarker.h"

class Player;

class VRNSeatMarker : public MissionMarker {
public:
    DECLARE_CONOBJECT(VRNSeatMarker, MissionMarker);

    enum SeatMask : U32 {
        SeatMask = 1u << 23, // taken and listening station
        NextFreeMask = 1u << 24,
    };
    // Ticks between two proximity checks of a client.
    static constexpr S32 CheckIntervalTicks = 15;

    VRNSeatMarker();

    static void registerFields();
    static void registerGlobals();

    void onRemove() override;
    // The client's seat display; nothing on the server or while the editor is open.
    void tick(const MoveCommand* move) override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    // True when the seat was free and is taken now; a client takes its marker out of the
    // world.
    bool takeSeat();
    void freeSeat();
    bool isSeatTaken() const { return mTaken; }
    bool isListeningStation() const { return mListeningStation && mListeningStation[0]; }
    bool isSeatShown() const { return mShown; }
    U32 serverObjectId() const { return mServerId; }

    // "$Pref::VRN::SeatMarkerVisibleDistanceSQUARED".
    static F32 smVisibleDistanceSquared;

private:
    // The client's avatar, looked up again whenever it is gone.
    Player* clientAvatar();
    void hideSeat();

    StringTableEntry mListeningStation = "";
    bool mTaken = false;
    U32 mServerId = 0;
    bool mShown = false;
    Point3F mShownPosition;
    S32 mCheckCountdown = 0;
    SimObjectPtr<Player> mAvatar;
};
