// For the shape-object tests: a working folder whose resource manager loads ".dts" files
// written into it, shapes from the test builder with extra named nodes, objects made on the
// heap and script run on them, and one ghost update carried from a server object into a
// client object without a connection.
#pragma once

#include "console/consoleCall.h"
#include "console/simObjectPtr.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "sim/netConnection.h"
#include "content/shapeFiles.h"
#include "support/workingFolder.h"
#include "ts/tsShape.h"

#include <string>
#include <vector>

namespace ShapeTestFiles {

// The skeleton (nodes "Bip01 Pelvis", "Bip01 Spine", "eye"; sequences "run" and "wave";
// material "base.body") with more nodes under its root.
inline ShapeFiles::ShapeDescription skeletonWith(const std::vector<std::string>& nodes) {
    ShapeFiles::ShapeDescription shape = ShapeFiles::skeletonShape();
    for (const std::string& name : nodes) {
        shape.nodes.push_back(ShapeFiles::node(ShapeFiles::addName(shape, name), 0));
        shape.defaultRots.push_back(ShortQuat());
        shape.defaultTrans.push_back(Point3F(0, 0, 0));
        ++shape.subShapes[0].numNodes;
    }
    shape.materials[0].name = "base.body";
    return shape;
}

// Appends a sequence of two keyframes (one second, not cyclic) that moves the node's
// translation from one point to another; the sequence's index.
inline S32 addMoveSequence(ShapeFiles::ShapeDescription& shape, const std::string& name,
                           S32 node, const Point3F& from, const Point3F& to) {
    TSShape::Sequence moving = ShapeFiles::sequence(ShapeFiles::addName(shape, name));
    moving.numKeyframes = 2;
    moving.translationMatters.set(node);
    moving.baseTranslation = S32(shape.trans.size());
    moving.baseRotation = S32(shape.rots.size());
    moving.baseObjectState = S32(shape.objectStates.size());
    shape.trans.push_back(from);
    shape.trans.push_back(to);
    shape.sequences.push_back(moving);
    return S32(shape.sequences.size()) - 1;
}

// Writes the shape as path; the resource manager knows it afterwards.
inline void writeShape(const WorkingFolder& working, const std::string& path,
                       const ShapeFiles::ShapeDescription& shape) {
    working.folder().write(path, ShapeFiles::buildShapeFile(shape));
    ResManager::get()->addFile(path.c_str());
}

inline void startResources() {
    ResManager::create(false);
    ResManager::get()->setCreateFunction(".dts", constructTSShape);
}

// Shape objects made for a test: registered server objects or ghosts of a datablock; those
// still alive (a script may delete them) go with clear().
class ShapeObjects {
public:
    ~ShapeObjects() { clear(); }
    ShapeBase* make(ShapeBaseData* data, bool ghost = false) {
        ShapeBase* object = new ShapeBase;
        if (ghost) {
            object->setNetFlags(NetObject::IsGhost);
        }
        mObjects.push_back(object);
        if (!object->setDataBlock(data) || !object->addToSim()) {
            return nullptr;
        }
        return object;
    }
    void clear() {
        for (SimObjectPtr<ShapeBase>& object : mObjects) {
            if (!object.isNull()) {
                object->deleteSelf();
            }
        }
        mObjects.clear();
    }

private:
    std::vector<SimObjectPtr<ShapeBase>> mObjects;
};

// The script run with each "%o" standing for the object's id.
inline std::string runOn(const SimObject* object, std::string script) {
    const std::string id = std::to_string(object->getId());
    for (size_t at = script.find("%o"); at != std::string::npos; at = script.find("%o")) {
        script.replace(at, 2, id);
    }
    return Con::evaluateScript(script.c_str(), false, nullptr);
}

// One packed update of a server object (its retry mask kept), read back into a ghost.
struct PackTrip {
    U8 buffer[1024] = {};
    U32 bits = 0;
    U32 retry = 0;

    void pack(GameBase& object, U32 mask) {
        BitStream out(buffer, sizeof(buffer));
        retry = object.packUpdate(nullptr, mask, &out);
        bits = out.getBitPosition();
    }
    void unpack(ShapeBase& ghost) {
        BitStream in(buffer, sizeof(buffer));
        NetConnection::clearPacketError();
        ghost.unpackUpdate(nullptr, &in);
    }
};

} // namespace ShapeTestFiles
