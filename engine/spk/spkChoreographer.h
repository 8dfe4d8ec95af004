// spkChoreographer: the networked world object that runs one timed group of effects; the
// effectron, spell and selectron derive from it. It holds its datablock, its ranking, level
// of detail and execution conditions, the named constraint sources script or the network
// gave it (points, transforms, objects, objects known only by scope id), the constraint
// manager built from them and the set of its named effect wrappers. The server copy and
// each client's ghost run their own effects.
//
// Ghost update, after GameBase's: a flag for the initial update; with it ranking (8 bits),
// level of detail (8), execution conditions (32) and choreographer id (32). The derived
// classes add the constraint sources (packConstraintInfo) to their own updates: a 32-bit
// count; per source its name (at most 255 characters) and kind (8 bits), then for an
// object a flag and its 15-bit ghost index, or else a flag and its 14-bit scope id with a
// shape flag; for a point three floats; for a transform sixteen; then the manager's scene
// names.
#pragma once

#include "console/simSet.h"
#include "game/gameBase.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "spk/spkConstraintMgr.h"
#include "spk/spkEffectDefs.h"

#include <memory>
#include <vector>

class spkChoreographerData;
class spkConstraint;

// What a magic missile tells its choreographer when it hits something or ends.
class spkMagicMissileCallback {
public:
    virtual ~spkMagicMissileCallback() = default;
    virtual void impactNotify(const Point3F& position, const Point3F& normal,
                              SceneObject* object) = 0;
};

class spkChoreographer : public GameBase, public spkEffectDefs, public spkMagicMissileCallback {
public:
    DECLARE_CONOBJECT(spkChoreographer, GameBase);

    enum SourceKind : U8 {
        SourcePoint = 0,
        SourceTransform = 1,
        SourceObject = 2,
        SourceScopeId = 3,      // an object known by its scope id, not a shape (clients)
        SourceShapeScopeId = 4, // the same for a shape
    };
    struct ConstraintSource {
        StringTableEntry name;
        U8 kind;
        Point3F point;
        Matrix44F transform;
        SceneObject* object;
        U16 scopeId;
    };
    static constexpr U32 ExecConditionsMask = 0xFFFFFF;

    spkChoreographer();
    ~spkChoreographer() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    virtual void packConstraintInfo(NetConnection* connection, BitStream* stream);
    virtual void readConstraintInfo(NetConnection* connection, BitStream* stream);
    virtual void markStateDirty() {}
    // The datablock's script method with the choreographer's id, the id of the constraint's
    // object (empty without one), the transform as position and angle-axis, and argument.
    virtual const char* callScriptWithTransform(const char* method, spkConstraint* constraint,
                                                const Matrix44F& transform, const char* argument);
    // A damage effect of this choreographer hit: the damage datablock's label and flavor,
    // the damaged object's id, its direct damage, the repeats so far, its area damage,
    // radius, the impact position and the area push.
    virtual void reportDamage(const char* label, const char* flavor, SimObjectId targetId,
                              F32 directDamage, U32 repeats, F32 areaDamage, F32 areaDamageRadius,
                              const Point3F& position, F32 areaDamageImpulse) {}
    virtual void adoptArrivedGhost(SceneObject*) {}
    void impactNotify(const Point3F&, const Point3F&, SceneObject*) override {}

    // A transform from seven numbers, a point from three, else a world object by name or
    // id; false when the text is none of these.
    bool addConstraint(const char* text, const char* name);
    void addObjectConstraint(SceneObject* object, const char* name);
    void addObjectConstraintByScopeId(U16 scopeId, const char* name, bool isShape);
    void addPointConstraint(const Point3F& point, const char* name);
    void addTransformConstraint(const Matrix44F& transform, const char* name);
    // Hands every source to the constraint manager.
    void setupConstraints();
    // The scope-always registry has the object: waiting constraints bind to it.
    void restoreScopedObject(SceneObject* object);
    void setGhostConstraintObject(SceneObject* object, const char* name);

    void addNamedEffect(SimObject* wrapper) { mNamedEffects.addObject(wrapper); }
    void removeNamedEffect(SimObject* wrapper) { mNamedEffects.dropObject(wrapper); }
    SimSet& namedEffects() { return mNamedEffects; }

    spkChoreographerData* choreographerData() const { return mChoreographerData; }
    spkConstraintMgr& constraintManager() { return *mConstraintMgr; }
    const std::vector<ConstraintSource>& constraintSources() const { return mSources; }
    U32 choreographerId() const { return mChoreographerId; }
    void clearChoreographerId() { mChoreographerId = 0; }
    U8 ranking() const { return mRanking; }
    U8 levelOfDetail() const { return mLevelOfDetail; }
    U32 execConditions() const { return mExecConditions; }
    void setRanking(U8 value) { mRanking = value; }
    void setLevelOfDetail(U8 value) { mLevelOfDetail = value; }
    void setExecConditions(U32 value) { mExecConditions = value & ExecConditionsMask; }
    SimObject* extra() const { return mExtra; }
    void setExtra(SimObject* object) { mExtra = object; }

protected:
    // The transform as script text: position, then rotation axis and angle ("%g" each).
    static void formatTransform(const Matrix44F& transform, char* text, U32 size);

    spkChoreographerData* mChoreographerData = nullptr;
    SimSet mNamedEffects;
    std::vector<ConstraintSource> mSources;
    std::unique_ptr<spkConstraintMgr> mConstraintMgr;
    U32 mChoreographerId = 0;
    U8 mRanking = 0;
    U8 mLevelOfDetail = 0;
    U32 mExecConditions = 0;
    SimObject* mExtra = nullptr;

private:
    // Whether the server manager keeps a scope reference on the object for clients.
    bool takesScopeReference(SceneObject* object) const;
};
