// Sparkwork: the effects choreography pack's settings, the effect ids it hands out and the
// client's zone-in notice.
#pragma once

#include "platform/types.h"

class GameConnection;
class NetObject;
class spkChoreographer;
class spkSelectronData;

class Sparkwork {
public:
    // Effects-pack start (game start) and shutdown (exit); the start installs the game
    // objects' link to the pack (game/effectsPackLink.h).
    static void init();
    static void shutdown();

    // The next effect id of the process's counter (sim/effectIds.h): 14 bits, never 0
    // (after 0x3FFF it starts again at 1).
    static U16 nextEffectId();

    // Server choreographers: the serial id given (from 1), or 0 for none.
    static U32 registerChoreographer(spkChoreographer* choreographer);
    static void unregisterChoreographer(spkChoreographer* choreographer);
    // Client choreographers, by the id their server copy sent.
    static void addClientChoreographer(spkChoreographer* choreographer);
    static void unregisterClientChoreographer(spkChoreographer* choreographer);
    static spkChoreographer* findClientChoreographer(U32 id);

    // Client: the selectron datablocks preloaded here, each once (its in-registry flag set
    // while listed); the first serving a selection style for an object's types.
    static void registerSelectronData(spkSelectronData* data);
    static void unregisterSelectronData(spkSelectronData* data);
    static spkSelectronData* findSelectronData(U32 typeMask, U8 style);

    // The objects whose effects the pack follows by their effect ids; each once. A client
    // object registered binds the constraints of client choreographers waiting for it.
    static void registerScopeAlwaysObject(NetObject* object);
    static void unregisterScopeAlwaysObject(NetObject* object);
    static bool isRegistered(const NetObject* object);
    static U32 registeredCount();
    // The registered object whose effect id is id; null for 0 or none.
    static NetObject* findScopeAlwaysObject(U16 id);

    // Server: the client's zone is ready, so effects may start on its connection; every
    // choreographer sends its constraints and state again.
    static void newClientNotify(GameConnection* connection);
    // Between missions: the client registries are emptied.
    static void endMissionNotify();
    // Client, every frame: sends the one zone-in notice once the established connection to
    // the server has a view object, then empties this frame's zodiac lists.
    static void notifyClientZoneIn();
};
