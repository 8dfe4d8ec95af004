// spkConstraintMgr: a choreographer's constraints. It builds them once from the definitions
// of every effect the choreographer may run, grouped by source (a source's first constraint
// is its main one, the others are nodes of the same source), binds them to the points,
// transforms and objects the choreographer names, keeps the objects clients must be able to
// find by scope id, parks constraints waiting for such an object, and samples them all once
// per tick or frame. Wrappers hold their constraints by id.
#pragma once

#include "console/simObjectPtr.h"
#include "core/stringTable.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "spk/spkConstraint.h"
#include "spk/spkConstraintSpec.h"

#include <vector>

class BitStream;
class GameBase;
class NetConnection;
class SceneObject;

// Source index in the low 16 bits (signed, -1 for none), position in the source above.
typedef U32 spkConstraintId;

class spkConstraintMgr {
public:
    enum PredefinedKind : S32 { PredefPoint = 0, PredefTransform = 1, PredefObject = 2 };
    static constexpr spkConstraintId NullId = 0x0000FFFFu;

    static spkConstraintId makeId(S32 source, U32 position) {
        return (U32(position) << 16) | (U32(source) & 0xFFFFu);
    }
    static S32 sourceOf(spkConstraintId id) { return S16(id & 0xFFFFu); }
    static U32 positionOf(spkConstraintId id) { return id >> 16; }

    spkConstraintMgr() = default;
    ~spkConstraintMgr();
    spkConstraintMgr(const spkConstraintMgr&) = delete;
    spkConstraintMgr& operator=(const spkConstraintMgr&) = delete;

    void defineConstraint(S32 kind, StringTableEntry name);
    S32 findSourceIndex(StringTableEntry name) const;
    S32 findEffectSourceIndex(StringTableEntry name) const;
    spkConstraintId getConstraintId(const spkConstraintSpec& definition) const;
    // Null for the null id or a constraint not yet defined.
    spkConstraint* getConstraint(spkConstraintId id) const;

    void setStartTime(U32 ms) { mStartTimeMs = ms; }
    // Every constraint, in order, with the time since the start.
    void sample(F32 dt, U32 nowMs);
    void initConstraintDefs(const std::vector<spkConstraintSpec>& definitions, bool onServer);
    bool isInitialized() const { return mInitialized; }

    spkConstraintId setReferencePoint(StringTableEntry name, const Point3F& point,
                                      const Point3F& direction = Point3F(0.0f, 0.0f, 1.0f));
    spkConstraintId setReferenceTransform(StringTableEntry name, const Matrix44F& transform);
    spkConstraintId setReferenceObject(StringTableEntry name, SceneObject* object);
    spkConstraintId setReferenceObjectByScopeId(StringTableEntry name, U16 scopeId, bool isShape);
    // The "#effect" source of that name and its nodes follow the wrapper; null: the effect
    // is gone.
    spkConstraintId setReferenceEffect(StringTableEntry name, spkEffectWrapper* wrapper);
    void setReferenceEffectById(spkConstraintId id, spkEffectWrapper* wrapper);

    // The scene-name block of the constraint encoding: a flag, a count, then each name with
    // the ghost index of its object on the connection (-1 for none).
    void packConstraintNames(NetConnection* connection, BitStream* stream) const;
    void unpackConstraintNames(BitStream* stream);
    // Client: a received scene name by its ghost; another name by name.
    SceneObject* findSceneObject(StringTableEntry name) const;
    const std::vector<StringTableEntry>& sceneNames() const { return mSceneNames; }

    // Server: the scope references that give objects the effect ids clients find them by.
    void addScopeableObject(SceneObject* object);
    void removeScopeableObject(SceneObject* object);
    void clearScopeableObjects();
    U32 scopeableCount() const { return mScopeable.size(); }

    // Parks a constraint until an object with its scope id is registered; unless
    // skipLookup, an object registered already binds it at once.
    void addWaitingConstraint(spkConstraint* constraint, bool skipLookup);
    // Binds the waiting constraints of the object's scope id to it.
    void restoreScopedObject(SceneObject* object);
    U32 waitingCount() const { return mWaiting.size(); }

    // The choreographer ticks after the last-ticked object its main constraints follow.
    void adjustProcessOrdering(GameBase* choreographer);

    U32 sourceCount() const { return U32(mSources.size()); }
    U32 sourceSize(U32 source) const { return U32(mSources[source].size()); }
    spkConstraint* constraintAt(U32 source, U32 position) const {
        return mSources[source][position];
    }

private:
    struct Predefined {
        StringTableEntry name;
        S32 kind;
    };
    typedef std::vector<spkConstraint*> Source;

    void createConstraint(const spkConstraintSpec& definition);
    // Puts the constraint in a new source, or after the last source's constraints.
    void addToNewSource(spkConstraint* constraint);
    bool addToLastSource(spkConstraint* constraint);
    // The main constraint of the source as that kind; a main constraint of another kind is
    // replaced by a new one keeping its definition.
    spkConstraint* mainOfKind(S32 source, spkConstraint::ConstraintKind kind);
    // The source's node constraints bound to the object (null: no shape).
    void bindNodes(S32 source, SceneObject* object);
    const Predefined* findPredefined(StringTableEntry name) const;
    void dropWaiting(spkConstraint* constraint);

    std::vector<Source> mSources;
    std::vector<Predefined> mPredefined;
    std::vector<StringTableEntry> mSceneNames;
    std::vector<S32> mSceneGhostIndexes;
    U32 mStartTimeMs = 0;
    bool mOnServer = false;
    bool mInitialized = false;
    std::vector<SimObjectPtr<SceneObject>> mScopeable;
    std::vector<spkConstraint*> mWaiting;
};

// A constraint of the kind, the history variant when the definition has a lag.
spkConstraint* spkMakeConstraint(spkConstraint::ConstraintKind kind, spkConstraintMgr* manager,
                                 const spkConstraintSpec& definition);
