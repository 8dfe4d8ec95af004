// The maker of the objects an interior file carries. Those are game objects, which stand
// above the interiors, so the game installs the maker at start-up; without it
// "magicButton" makes nothing.
#pragma once

class InteriorInstance;
class InteriorResource;

struct InteriorEntityHooks {
    // Server: the file's entities and moving parts, placed by the instance.
    void (*createEntitiesAndDoors)(InteriorInstance& instance, const InteriorResource& resource);
};

// Null removes the hooks.
void setInteriorEntityHooks(const InteriorEntityHooks* hooks);
const InteriorEntityHooks* interiorEntityHooks();
