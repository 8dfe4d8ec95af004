// The effects pack's part in the game objects' life. The pack stands above the game, so it
// installs this link at its start; without it no ghost is followed by its effect id and the
// client's frame sends no zone-in notice.
#pragma once

class NetObject;

struct EffectsPackLink {
    // A client object with an effect id joins the pack's registry, and leaves it.
    void (*registerObject)(NetObject* object);
    void (*unregisterObject)(NetObject* object);
    // Client, every frame: the zone-in notice once the connection has a view object.
    void (*notifyClientZoneIn)();
};

// Null removes the link.
void setEffectsPackLink(const EffectsPackLink* link);
const EffectsPackLink* effectsPackLink();
