// InteriorResource: a loaded ".dif" file: its detail levels, the interiors of its moving
// parts, and its trigger, child, force-field, special-node and entity records; and the
// create function of ".dif" files.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "interior/forceField.h"
#include "interior/interior.h"
#include "interior/interiorResObjects.h"
#include "platform/types.h"

#include <memory>

class Stream;

class InteriorResource : public ResourceInstance {
public:
    static constexpr U32 FileVersion = 44;
    // The vehicle-collision word that announces the section, and the entity word that
    // announces the entity records.
    static constexpr U32 VehicleCollisionPresent = 1;
    static constexpr U32 EntitiesPresent = 2;

    // Reads the whole file from its start; false (logged) when any part is refused. Every
    // stored index is checked against its table, so a resource that reads is whole.
    bool read(Stream& stream);

    U32 getNumDetailLevels() const { return detailLevels.size(); }
    Interior* getDetailLevel(U32 index) const { return detailLevels[index].get(); }
    U32 getNumSubObjects() const { return subObjectInteriors.size(); }
    Interior* getSubObject(U32 index) const { return subObjectInteriors[index].get(); }
    U32 getNumTriggers() const { return triggers.size(); }
    InteriorTriggerRecord* getTrigger(U32 index) const { return triggers[index].get(); }
    U32 getNumChildren() const { return children.size(); }
    InteriorChildRecord* getChild(U32 index) const { return children[index].get(); }
    U32 getNumForceFields() const { return forceFields.size(); }
    ForceField* getForceField(U32 index) const { return forceFields[index].get(); }
    U32 getNumSpecNodes() const { return specNodes.size(); }
    SpecNode* getSpecNode(U32 index) const { return specNodes[index].get(); }
    U32 getNumGameEntities() const { return gameEntities.size(); }
    InteriorEntityRecord* getGameEntity(U32 index) const { return gameEntities[index].get(); }

    // Most detailed first.
    Vector<std::unique_ptr<Interior>> detailLevels;
    Vector<std::unique_ptr<Interior>> subObjectInteriors;
    Vector<std::unique_ptr<InteriorTriggerRecord>> triggers;
    Vector<std::unique_ptr<InteriorChildRecord>> children;
    Vector<std::unique_ptr<ForceField>> forceFields;
    Vector<std::unique_ptr<SpecNode>> specNodes;
    Vector<std::unique_ptr<InteriorEntityRecord>> gameEntities;

private:
    bool readPreview(Stream& stream);
    bool readVehicleCollision(Stream& stream);
    bool readEntities(Stream& stream);
    bool checkRecords() const;
    bool checkMirrors(const Interior& interior, bool isDetailLevel) const;
};

// The interior read from the stream; null when it is refused. Safe on the resource loader
// thread: it touches no GL, script or simulation state.
ResourceInstance* constructInteriorDIF(Stream& stream);
