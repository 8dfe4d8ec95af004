// The per-shape lighting record's part of a ghost update, and the light group it names.
#pragma once

#include "lighting/lightingProperties.h"

class BitStream;
class NetConnection;
class SceneObject;
class SimObject;
struct LightDescription;

// The record's block: a flag for the dirty bit, then the settings and at most seven
// light-group ghost indices.
void packShapeLighting(U32 dirtyBit, SceneObject* object, NetConnection* connection, U32 mask,
                       BitStream* stream);
void unpackShapeLighting(SceneObject* object, NetConnection* connection, BitStream* stream);

// The ghost indices on the connection of the static lights lightGroupName names, directly
// or as members of a named group.
void resolveLightGroups(SceneObject* object, NetConnection* connection);

// Whether a shape with an on-state is on; objects without one count as on. The shapes'
// library stands above this one and installs it.
typedef bool (*ShapeOnStateFunction)(SceneObject* object);
void setShapeOnStateFunction(ShapeOnStateFunction function);

// The light a shape's light group takes from a client ghost: the add-on static light's own
// description when it is enabled, static and on; null otherwise. Installed by the game
// library, which holds the static light.
typedef LightDescription* (*LightGroupLightFunction)(SimObject* ghost);
void setLightGroupLightFunction(LightGroupLightFunction function);

// The custom ambient colour for the owner's on-state.
ColorF customAmbientColour(const LightingProperties& record);
// The light set-up and reset of static shapes around drawing one, from its record.
void setupShapeLights(LightingProperties& record, SceneObject* object);
void resetShapeLights(LightingProperties& record, SceneObject* object);
