// The objects an interior file carries, made on demand on the server ("magicButton"): game
// entities, and per moving part a group with its path, way-point markers, triggers and the
// PathedInterior itself. They then belong to the mission like any other object. The game
// installs this maker into the interiors at start-up.
#include "game/interiorEntities.h"

#include "collision/planeHull.h"
#include "console/simGroup.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "game/gameBase.h"
#include "game/pathedInterior.h"
#include "game/simPath.h"
#include "game/trigger.h"
#include "interior/interiorEntityHooks.h"
#include "interior/interiorInstance.h"
#include "interior/interiorRes.h"
#include "interior/interiorResObjects.h"
#include "platform/formatTemp.h"
#include "platform/platformString.h"

namespace {

// Turns the records of an interior resource into live simulation objects, positioned through the
// placed instance. The installed hook leads to createEntitiesAndDoors, which makes the game
// entities first and then one door per child record. Each door gets a group of its own, filled
// with a path and its markers, then the triggers, then the door. Objects are registered before
// they join a group, and an entity, trigger or door that fails to register is logged and deleted
// without stopping the remaining records.
constexpr U32 GroupNameSize = 256;

// Each (name, value) pair through the field of that name: a declared field only while the
// object allows it, else a dynamic field.
void setProperties(SimObject* object, const PropertyDictionary& properties) {
    for (const PropertyDictionary::Entry& entry : properties.entries) {
        object->setFieldByName(internString(entry.name), nullptr, entry.value);
    }
}

Matrix44F translation(const Point3F& position) {
    // Only the translation column is written, so this relies on a new matrix being the identity.
    Matrix44F transform;
    transform.setColumn(3, position);
    return transform;
}

PlaneHull hullOf(const InteriorTriggerRecord& record) {
    PlaneHull hull;
    hull.points = record.points;
    hull.planes = record.planes;
    for (const InteriorTriggerRecord::Edge& edge : record.edges) {
        // An edge keeps its two face indices first and its two vertex indices second. They index
        // the planes and points copied above, so those arrays must keep the record's order.
        hull.edges.pushBack({{edge.face0, edge.face1}, {edge.vertex0, edge.vertex1}});
    }
    return hull;
}

void createEntity(const InteriorInstance& instance, const InteriorEntityRecord& record) {
    const char* className = record.gameClass ? record.gameClass : "";
    ConsoleObject* created = AbstractClassRep::createByName(className);
    auto* entity = dynamic_cast<GameBase*>(created);
    // The cast is null both for a class that could not be created and for one that is no GameBase.
    // In the second case an object exists and is deleted here; in the first the delete acts on
    // null and does nothing.
    if (!entity) {
        Con::logError("Invalid game class for entity: %s", className);
        delete created;
        return;
    }
    entity->assignFieldByName("dataBlock", record.datablock ? record.datablock : "");
    // Declared fields are open to the record only for the length of this call, so later
    // assignments by name meet the closed state again.
    entity->setModStaticFields(true);
    setProperties(entity, record.properties);
    entity->setModStaticFields(false);
    // Only the position follows the instance; its rotation and scale are not passed on to the
    // entity.
    entity->setTransform(translation(instance.placedPoint(record.position)));
    if (!entity->addToSim()) {
        Con::logError("Failed to register entity: %s: %s", className,
                      record.datablock ? record.datablock : "");
        delete entity;
        return;
    }
    // When the instance is in no group the entity stays registered but ungrouped.
    if (SimGroup* group = instance.getGroup()) {
        group->addObject(entity);
    }
}

void createTrigger(const InteriorInstance& instance, const InteriorTriggerRecord& record,
                   SimGroup* doorGroup) {
    auto* trigger = new Trigger;
    trigger->assignFieldByName("dataBlock", record.datablock ? record.datablock : "");
    setProperties(trigger, record.properties);
    trigger->applyHull(hullOf(record));
    trigger->setScale(instance.getScale());
    Matrix44F transform;
    // Unlike an entity, a trigger takes the instance's scale and a full transform worked out from
    // its record, so its hull follows the placed interior.
    instance.childTransform(record, transform);
    trigger->setTransform(transform);
    if (!trigger->addToSim()) {
        Con::logError("InteriorInstance::createEntitiesAndDoors: trigger %s did not register",
                      record.name);
        delete trigger;
        return;
    }
    doorGroup->addObject(trigger, record.name);
}

void createDoor(const InteriorInstance& instance, const InteriorResource& resource,
                const InteriorChildRecord& record) {
    const char* name = record.name ? record.name : "";
    auto* door = new PathedInterior;
    door->setDoorName(internString(name));
    // Fields are assigned as text, so the index is formatted first: 3 becomes "3".
    door->assignFieldByName("interiorIndex", formatTemp("%u", record.interiorIndex));
    door->setBaseOffset(record.offset);
    door->assignFieldByName("interiorResource",
                            instance.interiorFile() ? instance.interiorFile() : "");
    door->assignFieldByName("dataBlock", record.datablock ? record.datablock : "");
    setProperties(door, record.properties);

    auto* doorGroup = new SimGroup;
    doorGroup->addToSim();
    char groupName[GroupNameSize];
    // A door named "lift" gets the group "lift_g"; one without a name gets "_g".
    formatBuffer(groupName, sizeof(groupName), "%s_g", name);
    // With no parent group the door's group is registered all the same, and the path, triggers and
    // door still gather in it.
    if (SimGroup* group = instance.getGroup()) {
        group->addObject(doorGroup, groupName);
    }
    auto* path = new Path;
    path->addToSim();
    doorGroup->addObject(path);
    for (U32 i = 0; i < record.wayPoints.size(); ++i) {
        const InteriorChildRecord::WayPoint& point = record.wayPoints[i];
        auto* marker = new Marker;
        // The sequence number is the record's index, so the markers keep the file's order: 0, 1, 2
        // and so on.
        marker->seqNum = S32(i);
        marker->msToNext = S32(point.msToNext);
        marker->smoothingType = S32(point.smoothingType);
        marker->addToSim();
        path->addObject(marker);
        marker->setTransform(translation(instance.placedPoint(point.position)));
    }
    // A trigger that fails to register is dropped inside createTrigger, and the door is still
    // made.
    for (U32 id : record.triggerIds) {
        createTrigger(instance, *resource.getTrigger(id), doorGroup);
    }

    // The base is the instance's transform followed by a shift back by the placed offset. For an
    // unrotated instance at (10, 0, 0) whose offset (2, 0, 0) is placed at (12, 0, 0), the shifts
    // -12 and 10 leave a base at (-2, 0, 0).
    Matrix44F base = translation(-instance.placedPoint(record.offset));
    base.postMultiply(instance.getTransform());
    door->setBaseTransform(base);
    door->setBaseScale(instance.getScale());
    // Registered before it joins its group: a group holds only registered objects.
    if (!door->addToSim()) {
        Con::logWarning("Warning, could not register door.  Door skipped!");
        // The door has not joined its group yet, so it still belongs to this function and can be
        // deleted directly.
        delete door;
        return;
    }
    doorGroup->addObject(door, name);
}

void createEntitiesAndDoors(InteriorInstance& instance, const InteriorResource& resource) {
    for (U32 i = 0; i < resource.getNumGameEntities(); ++i) {
        createEntity(instance, *resource.getGameEntity(i));
    }
    for (U32 i = 0; i < resource.getNumChildren(); ++i) {
        createDoor(instance, resource, *resource.getChild(i));
    }
}

// The hooks are handed over by address, so they live at namespace scope and last as long as the
// program.
const InteriorEntityHooks Hooks = {createEntitiesAndDoors};

} // namespace

void installInteriorEntityHooks() {
    setInteriorEntityHooks(&Hooks);
}
