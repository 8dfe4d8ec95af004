// The per-shape lighting record on the wire and the resolution of its light group.
#include "lighting/shapeLighting.h"

#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Seven is the largest number three bits can hold, so this limit and CountBits must change
// together. IdBits allows indices 0 to 16383. Both ends of the connection have to agree on these
// widths.
constexpr U32 MaxSentIds = 7;
constexpr U32 CountBits = 3;
constexpr U32 IdBits = 14;

// Compares the exact class name, so an object of a derived class registered under another name
// does not count.
bool isStaticLight(SimObject* object) {
    const AbstractClassRep* rep = object->getClassRep();
    return rep && std::strcmp(rep->className(), "kvUniversalStaticLight") == 0;
}

// An object that is no NetObject, a null connection and a light without a ghost index on this
// connection all end as a negative index and add nothing.
void addGhostIndex(LightingProperties& record, NetConnection* connection, SimObject* object) {
    NetObject* light = dynamic_cast<NetObject*>(object);
    const S32 index = light && connection ? connection->getGhostIndex(light) : -1;
    if (index >= 0) {
        record.lightGroupIds.pushBack(index);
    }
}

} // namespace

// Rebuilds the id list from the semicolon-separated names; an empty name leaves it empty. Ids
// follow the order of the names, and a light reached twice is listed twice.
void resolveLightGroups(SceneObject* object, NetConnection* connection) {
    LightingProperties& record = object->lightingProperties();
    record.lightGroupIds.clear();
    if (!record.lightGroupName || !*record.lightGroupName) {
        return;
    }
    const std::string names = record.lightGroupName;
    size_t start = 0;
    // For "a;;b" the pieces are "a", an empty one that is skipped, and "b"; start then becomes 5,
    // past the size of 4, and the loop ends. Without a further semicolon, find gives npos and min
    // cuts it to the size.
    while (start <= names.size()) {
        const size_t end = std::min(names.find(';', start), names.size());
        const std::string name = names.substr(start, end - start);
        start = end + 1;
        SimObject* named = name.empty() ? nullptr : Sim::lookupObject(name.c_str());
        if (!named) {
            continue;
        }
        if (SimSet* group = dynamic_cast<SimSet*>(named)) {
            // Only direct members are tested; a set inside the set is not opened.
            for (SimObject* member : *group) {
                if (isStaticLight(member)) {
                    addGhostIndex(record, connection, member);
                }
            }
        } else if (isStaticLight(named)) {
            addGhostIndex(record, connection, named);
        }
    }
}

void packShapeLighting(U32 dirtyBit, SceneObject* object, NetConnection* connection, U32 mask,
                       BitStream* stream) {
    // The flag is written in both cases, because the receiver has to read it to know whether a
    // block follows. The fields after it carry no tags, so their order and widths must match
    // unpackShapeLighting exactly.
    if (!stream->writeBool((mask & dirtyBit) != 0)) {
        return;
    }
    LightingProperties& record = object->lightingProperties();
    stream->writeBool(record.receiveSunLight);
    stream->writeBool(record.useAdaptiveSelfIllumination);
    stream->writeBool(record.useCustomAmbientLighting);
    stream->writeBool(record.customAmbientSelfIllumination);
    stream->writeColorF(record.customAmbientLighting);
    stream->writeColorF(record.customAmbientLightingWhenOff);
    stream->writeBool(record.receiveLMLighting);
    stream->writeBool(record.disableDynamicShadows);
    stream->writeBool(record.disableDynamicShadowMove);
    stream->writeBool(record.disableDynamicShadowAnimate);
    // Ghost indices belong to one connection, and the record holds a single list, so it is
    // resolved again right before each send. A ghost keeps the ids it received.
    if (!object->isGhost()) {
        resolveLightGroups(object, connection);
    }
    // Lights beyond the seventh are not sent; those named first win.
    const U32 count = std::min<U32>(record.lightGroupIds.size(), MaxSentIds);
    stream->writeUnsigned(count, CountBits);
    for (U32 i = 0; i < count; ++i) {
        stream->writeUnsigned(U32(record.lightGroupIds[i]), IdBits);
    }
}

void unpackShapeLighting(SceneObject* object, NetConnection*, BitStream* stream) {
    if (!stream->readBool()) {
        return;
    }
    LightingProperties& record = object->lightingProperties();
    record.receiveSunLight = stream->readBool();
    record.useAdaptiveSelfIllumination = stream->readBool();
    record.useCustomAmbientLighting = stream->readBool();
    record.customAmbientSelfIllumination = stream->readBool();
    stream->readColorF(&record.customAmbientLighting);
    stream->readColorF(&record.customAmbientLightingWhenOff);
    record.receiveLMLighting = stream->readBool();
    record.disableDynamicShadows = stream->readBool();
    record.disableDynamicShadowMove = stream->readBool();
    record.disableDynamicShadowAnimate = stream->readBool();
    const U32 count = stream->readUnsigned(CountBits);
    // Cleared even when the count is 0, so lights that left the group disappear on the receiving
    // side.
    record.lightGroupIds.clear();
    for (U32 i = 0; i < count; ++i) {
        record.lightGroupIds.pushBack(S32(stream->readUnsigned(IdBits)));
    }
}
