// spkChoreographer: its constraint sources, its registration with the pack, the ghost
// update and the script hook with a transform.
#include "spk/spkChoreographer.h"

#include "spk/sparkwork.h"
#include "spk/spkChoreographerData.h"
#include "spk/spkConstraint.h"

#include "console/callbackText.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/shapeBase.h"
#include "math/mQuat.h"
#include "platform/platformString.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"

#include <cstdio>

// Keeps a list of named constraint sources and mirrors it in a constraint manager for the effects
// to use. Each add method records a source and defines its name in the manager, and
// setupConstraints later hands over the actual points, transforms and objects, so it has to run
// after the sources are added. On the server the list is written to a stream; the ghost reads it
// and rebuilds its own through the same add methods. Delete watches keep the list free of dead
// objects, and the id ties each copy to the pack's registry.
IMPLEMENT_CO_NETOBJECT(spkChoreographer);

namespace {
constexpr U32 GhostIndexBits = 15;
constexpr U32 ScopeIdBits = 14;
constexpr U32 NameLength = 255;
} // namespace

// The manager exists from construction because the add methods define names in it at once, whether
// or not the object has been added to the simulation yet.
spkChoreographer::spkChoreographer() : mConstraintMgr(std::make_unique<spkConstraintMgr>()) {
    setNetFlags(Ghostable);
}

spkChoreographer::~spkChoreographer() {
    // One watch is removed per object source, matching the one that addObjectConstraint set, so an
    // object listed under two names is released twice.
    for (ConstraintSource& source : mSources) {
        if (source.kind == SourceObject && source.object) {
            removeDeleteWatch(source.object);
        }
    }
    mConstraintMgr->clearScopeableObjects();
    // A ghost read but never added leaves the client registry here.
    if (isGhost() && mChoreographerId != 0 &&
        Sparkwork::findClientChoreographer(mChoreographerId) == this) {
        Sparkwork::unregisterClientChoreographer(this);
    }
}

void spkChoreographer::registerFields() {
    Parent::registerFields();
    declareScalarField("extra", TypeSimObjectPtr, Offset(mExtra, spkChoreographer));
}

bool spkChoreographer::onNewDataBlock(GameBaseData* dataBlock) {
    // A datablock of another class leaves the pointer null and is refused before the parent sees
    // it.
    mChoreographerData = dynamic_cast<spkChoreographerData*>(dataBlock);
    if (!mChoreographerData) {
        return false;
    }
    return Parent::onNewDataBlock(dataBlock);
}

bool spkChoreographer::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // Only the server copy draws an id here. A ghost gets the server's id in unpackUpdate, which
    // also registers it on the client.
    if (isServerObject()) {
        mChoreographerId = Sparkwork::registerChoreographer(this);
    }
    return true;
}

void spkChoreographer::onRemove() {
    if (isGhost()) {
        Sparkwork::unregisterClientChoreographer(this);
    } else {
        Sparkwork::unregisterChoreographer(this);
    }
    // Zeroing the id after leaving the registry tells the destructor that there is nothing left to
    // unregister.
    mChoreographerId = 0;
    Parent::onRemove();
}

// Scope-always objects reach clients without a reference. Both addObjectConstraint and
// onDeleteNotify ask this, so the answer must stay the same for as long as an object is a source.
bool spkChoreographer::takesScopeReference(SceneObject* object) const {
    return isServerObject() && object->isGhostable() && !object->isScopeAlways();
}

// Drops each source that points at the dying object, under whatever name, so that setupConstraints
// and packConstraintInfo never touch a dead pointer. The remaining sources keep their order.
// Objects that are not scene objects cannot be sources and go straight to the parent.
void spkChoreographer::onDeleteNotify(SimObject* object) {
    SceneObject* deleted = dynamic_cast<SceneObject*>(object);
    if (!deleted) {
        Parent::onDeleteNotify(object);
        return;
    }
    std::vector<ConstraintSource> kept;
    for (ConstraintSource& source : mSources) {
        if (source.kind == SourceObject && source.object == deleted) {
            continue;
        }
        kept.push_back(source);
    }
    mSources.swap(kept);
    if (takesScopeReference(deleted)) {
        mConstraintMgr->removeScopeableObject(deleted);
    }
    Parent::onDeleteNotify(object);
}

// ---- Sources

bool spkChoreographer::addConstraint(const char* text, const char* name) {
    F32 n[7] = {};
    // The number of values read picks the kind of source. "1 2 3 0 0 1 1.5" reads seven: position
    // 1 2 3, axis 0 0 1 and angle 1.5, the same order formatTransform writes. "1 2 3" reads three
    // and makes a point.
    const S32 read =
        text ? sscanf(text, "%g %g %g %g %g %g %g", &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6])
             : 0;
    if (read == 7) {
        Matrix44F transform;
        AngleAxis4F(Point3F(n[3], n[4], n[5]), n[6]).toMatrix(transform);
        transform.setColumn(3, Point3F(n[0], n[1], n[2]));
        addTransformConstraint(transform, name);
        return true;
    }
    if (read == 3) {
        addPointConstraint(Point3F(n[0], n[1], n[2]), name);
        return true;
    }
    // Any other count ends here, so "1234" reads one number and is looked up as an object id,
    // while a name reads none. Null text finds no object and returns false.
    SceneObject* object = dynamic_cast<SceneObject*>(text ? Sim::lookupObject(text) : nullptr);
    if (!object) {
        return false;
    }
    addObjectConstraint(object, name);
    return true;
}

void spkChoreographer::addObjectConstraint(SceneObject* object, const char* name) {
    if (!object || !name) {
        return;
    }
    // The name is interned because the source outlives the caller's buffer; readConstraintInfo,
    // for one, passes a local array.
    ConstraintSource source{internString(name), SourceObject, Point3F(), Matrix44F(), object, 0};
    mSources.push_back(source);
    if (takesScopeReference(object)) {
        mConstraintMgr->addScopeableObject(object);
    }
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefObject, source.name);
    // The watch brings onDeleteNotify when the object goes away, which is what makes it sound to
    // store a raw pointer in the source.
    addDeleteWatch(object);
}

// For an object the client has no ghost of yet. The pointer stays null, so no delete watch is
// needed, and setupConstraints passes the scope id on instead. The kind alone remembers whether
// the object is a shape.
void spkChoreographer::addObjectConstraintByScopeId(U16 scopeId, const char* name, bool isShape) {
    ConstraintSource source{internString(name ? name : ""),
                            U8(isShape ? SourceShapeScopeId : SourceScopeId),
                            Point3F(),
                            Matrix44F(),
                            nullptr,
                            scopeId};
    mSources.push_back(source);
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefObject, source.name);
}

void spkChoreographer::addPointConstraint(const Point3F& point, const char* name) {
    ConstraintSource source{
        internString(name ? name : ""), SourcePoint, point, Matrix44F(), nullptr, 0};
    mSources.push_back(source);
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefPoint, source.name);
}

void spkChoreographer::addTransformConstraint(const Matrix44F& transform, const char* name) {
    ConstraintSource source{
        internString(name ? name : ""), SourceTransform, Point3F(), transform, nullptr, 0};
    mSources.push_back(source);
    mConstraintMgr->defineConstraint(spkConstraintMgr::PredefTransform, source.name);
}

void spkChoreographer::setupConstraints() {
    for (const ConstraintSource& source : mSources) {
        switch (source.kind) {
        case SourcePoint:
            mConstraintMgr->setReferencePoint(source.name, source.point);
            break;
        case SourceTransform:
            mConstraintMgr->setReferenceTransform(source.name, source.transform);
            break;
        case SourceObject:
            mConstraintMgr->setReferenceObject(source.name, source.object);
            break;
        // Both scope id kinds land here, and the comparison turns the kind back into the shape
        // flag.
        default:
            mConstraintMgr->setReferenceObjectByScopeId(source.name, source.scopeId,
                                                        source.kind == SourceShapeScopeId);
            break;
        }
    }
}

void spkChoreographer::restoreScopedObject(SceneObject* object) {
    // The manager does not report whether it used the object, so the waiting count is compared
    // before and after. Only a change means that a constraint was bound and the derived class
    // should adopt the ghost.
    const U32 waiting = mConstraintMgr->waitingCount();
    mConstraintMgr->restoreScopedObject(object);
    if (mConstraintMgr->waitingCount() != waiting) {
        adoptArrivedGhost(object);
    }
    mConstraintMgr->adjustProcessOrdering(this);
}

// Binds straight in the manager without recording a source, so the object gets no delete watch
// here and is not part of what packConstraintInfo writes.
void spkChoreographer::setGhostConstraintObject(SceneObject* object, const char* name) {
    if (mConstraintMgr && name) {
        mConstraintMgr->setReferenceObject(internString(name), object);
    }
}

void spkChoreographer::formatTransform(const Matrix44F& transform, char* text, U32 size) {
    Point3F position;
    transform.getColumn(3, position);
    AngleAxis4F rotation;
    rotation.setFromMatrix(transform);
    snprintf(text, size, "%g %g %g %g %g %g %g", position.x, position.y, position.z,
             rotation.axis.x, rotation.axis.y, rotation.axis.z, rotation.angle);
}

const char* spkChoreographer::callScriptWithTransform(const char* method, spkConstraint* constraint,
                                                      const Matrix44F& transform,
                                                      const char* argument) {
    if (!mChoreographerData) {
        return "";
    }
    // Seven "%g" floats take at most 12 characters each, which with six spaces and the terminator
    // makes 91, well within the buffer.
    char text[256];
    formatTransform(transform, text, sizeof(text));
    const Con::IdText self(this);
    SceneObject* object = constraint ? constraint->getSceneObject() : nullptr;
    char objectId[16] = "";
    if (object) {
        snprintf(objectId, sizeof(objectId), "%u", object->getId());
    }
    // The method runs on the datablock, with the choreographer's id as its first argument. The 5
    // counts the method name, that id, the object id, the transform text and the extra argument,
    // and must change if one is added.
    return Con::executeObjectMethod(mChoreographerData, 5, method, self.text, objectId, text,
                                    argument ? argument : "");
}

// ---- Ghost update

U32 spkChoreographer::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // These four values travel only with the initial update, so a later change to them is not sent
    // from here. The flag is written every time because the reader always expects it.
    if (stream->writeBool((mask & InitialUpdateMask) != 0)) {
        stream->write(mRanking);
        stream->write(mLevelOfDetail);
        stream->write(mExecConditions);
        stream->write(mChoreographerId);
    }
    return retry;
}

void spkChoreographer::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // The error checks come first so that the flag is not taken from a stream that has already
    // failed.
    if (stream->hasError() || NetConnection::getPacketError()[0] || !stream->readBool()) {
        return;
    }
    // Reading into locals leaves the ghost's fields as they were when the update is cut short.
    U8 ranking = 0;
    U8 detail = 0;
    U32 conditions = 0;
    U32 id = 0;
    stream->read(&ranking);
    stream->read(&detail);
    stream->read(&conditions);
    stream->read(&id);
    if (stream->hasError()) {
        NetConnection::setPacketError("spkChoreographer::unpackUpdate: short update");
        return;
    }
    mRanking = ranking;
    mLevelOfDetail = detail;
    mExecConditions = conditions;
    // The old registration is dropped while the id still holds its old value, and the ghost is
    // then added under the new one. A repeated initial update with the same id changes nothing in
    // the registry.
    if (id != mChoreographerId) {
        Sparkwork::unregisterClientChoreographer(this);
        mChoreographerId = id;
        Sparkwork::addClientChoreographer(this);
    }
}

void spkChoreographer::packConstraintInfo(NetConnection* connection, BitStream* stream) {
    // The count is of the sources written: the kinds of clients are never sent.
    U32 count = 0;
    for (const ConstraintSource& source : mSources) {
        // The condition adds 0 or 1 and must stay the exact opposite of the skip test in the loop
        // below, or the reader would expect the wrong number of sources. A point, a live object
        // and a scope id source give a count of 2.
        count += source.kind <= SourceObject && (source.kind != SourceObject || source.object);
    }
    stream->write(count);
    for (const ConstraintSource& source : mSources) {
        if (source.kind > SourceObject || (source.kind == SourceObject && !source.object)) {
            continue;
        }
        stream->writeSizedString(source.name, NameLength);
        stream->write(source.kind);
        if (source.kind == SourcePoint) {
            stream->writePoint3F(source.point);
        } else if (source.kind == SourceTransform) {
            for (F32 element : source.transform.m) {
                stream->write(element);
            }
        } else {
            // An object takes one of three forms: a set flag and the ghost index (16 bits), a
            // clear and a set flag with scope id and shape flag (17 bits), or two clear flags when
            // it has neither. In the last case the reader adds no source. Without a connection the
            // index counts as -1.
            const S32 index = connection ? connection->getGhostIndex(source.object) : -1;
            if (stream->writeBool(index != -1)) {
                stream->writeUnsigned(U32(index), GhostIndexBits);
            } else if (stream->writeBool(source.object->effectId() != 0)) {
                stream->writeUnsigned(source.object->effectId(), ScopeIdBits);
                stream->writeBool(dynamic_cast<ShapeBase*>(source.object) != nullptr);
            }
        }
    }
    mConstraintMgr->packConstraintNames(connection, stream);
}

void spkChoreographer::readConstraintInfo(NetConnection* connection, BitStream* stream) {
    U32 count = 0;
    stream->read(&count);
    // The watches go before the list is cleared, since the pointers are lost with it and
    // addObjectConstraint sets new ones for the sources read below.
    for (ConstraintSource& source : mSources) {
        if (source.kind == SourceObject && source.object) {
            removeDeleteWatch(source.object);
        }
    }
    mSources.clear();
    // The count comes from the network: the sources end with the stream.
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        char name[BitStream::StringHistorySize];
        stream->readSizedString(name);
        U8 kind = 0;
        stream->read(&kind);
        if (kind == SourcePoint) {
            Point3F point;
            stream->readPoint3F(&point);
            // A source whose data was cut short is discarded instead of being added with partly
            // read values.
            if (!stream->hasError()) {
                addPointConstraint(point, name);
            }
        } else if (kind == SourceTransform) {
            Matrix44F transform;
            for (F32& element : transform.m) {
                stream->read(&element);
            }
            if (!stream->hasError()) {
                addTransformConstraint(transform, name);
            }
        } else if (kind == SourceObject) {
            if (stream->readBool()) {
                const S32 index = S32(stream->readUnsigned(GhostIndexBits));
                NetObject* ghost = connection ? connection->clientGhostAt(index) : nullptr;
                if (SceneObject* object = dynamic_cast<SceneObject*>(ghost)) {
                    addObjectConstraint(object, name);
                } else if (!stream->hasError()) {
                    // An unresolved ghost costs only this one source: its bits are already
                    // consumed, so the loop goes on with the next.
                    Con::logError("CANNOT RESOLVE GHOST %d %s", index, name);
                }
            } else if (stream->readBool()) {
                const U16 scopeId = U16(stream->readUnsigned(ScopeIdBits));
                const bool isShape = stream->readBool();
                if (!stream->hasError()) {
                    addObjectConstraintByScopeId(scopeId, name, isShape);
                }
            }
        } else {
            // Only the three kinds above are ever sent; the rest of the block cannot be read.
            NetConnection::setPacketError("spkChoreographer::readConstraintInfo: bad kind");
            return;
        }
    }
    mConstraintMgr->unpackConstraintNames(stream);
}

// ---- Script methods

ConsoleMethod(spkChoreographer, setRanking, void, 3, 3, "(ranking)") {
    // argv[2] is the first script argument, after the method name and the object. The cast keeps
    // the low 8 bits, so 256 becomes 0.
    object->setRanking(U8(stringToInt(argv[2])));
}

ConsoleMethod(spkChoreographer, setLevelOfDetail, void, 3, 3, "(level)") {
    object->setLevelOfDetail(U8(stringToInt(argv[2])));
}

ConsoleMethod(spkChoreographer, setExecConditions, void, 3, 3, "(conditions)") {
    // The setter keeps the low 24 bits, so -1 sets all conditions as 0xFFFFFF.
    object->setExecConditions(U32(stringToInt(argv[2])));
}

ConsoleMethod(spkChoreographer, addConstraint, void, 4, 4, "(source, name)") {
    // False means the text was neither seven nor three numbers nor the name or id of a scene
    // object; no source was added.
    if (!object->addConstraint(argv[2], argv[3])) {
        Con::logError("spkChoreographer::addConstraint() -- failed to find constraint object "
                      "[%s].",
                      argv[2]);
    }
}
