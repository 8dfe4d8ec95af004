// spkConstraint: one source of a position and an orientation that effects are placed by,
// made from a definition and owned by a constraint manager: a fixed point or transform, a
// world object, a shape or one of its nodes. Each keeps what it sampled last; the history
// kinds (the "Hist" classes) answer from a buffer of recent samples, seen with a lag.
// The effect kinds follow another running effect of the same choreographer.
#pragma once

#include "console/simObject.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "spk/spkConstraintSpec.h"
#include "spk/spkEffectDefs.h"
#include "spk/spkSampleBuffer.h"

#include <memory>

class AIPlayer;
class Player;
class SceneObject;
class ShapeBase;
class spkConstraintMgr;
class spkEffectWrapper;

class spkConstraint : public SimObject, public spkEffectDefs {
public:
    enum ConstraintKind : U8 {
        PointKind,
        TransformKind,
        ObjectKind,
        ShapeKind,
        ShapeNodeKind,
        EffectKind,
        EffectNodeKind,
    };

    spkConstraint(spkConstraintMgr* manager, const spkConstraintSpec& definition)
        : mManager(manager), mDefinition(definition) {}

    virtual ConstraintKind constraintKind() const = 0;

    virtual bool getPosition(Point3F& out, F32 lag = 0.0f);
    virtual bool getTransform(Matrix44F& out, F32 lag = 0.0f);
    virtual bool isDefined() const { return mDefined; }
    virtual bool isValid() const { return mValid; }
    // The player animation answers of shape constraints; nothing for other kinds.
    virtual U32 setAnimClip(const char*, F32, F32, F32, bool) { return 0; }
    virtual void resetAnimation(U32, bool) {}
    virtual U32 lockAnimation() { return 0; }
    virtual void unlockAnimation(U32) {}
    virtual F32 getAnimClipDuration(const char*) { return 0.0f; }
    virtual S32 getDamageState() { return -1; }
    virtual bool getTriggerState(S32, bool) { return false; }
    virtual void setLivingState(U8 state) { mLivingState = state; }
    virtual U8 getLivingState() const { return mLivingState; }
    // Refreshes the last position and transform; elapsedMs counts from the manager's start.
    virtual void sample(F32 dt, U32 elapsedMs) = 0;
    virtual SceneObject* getSceneObject() const { return nullptr; }
    virtual void setSceneObject(SceneObject*) {}
    virtual U16 getScopeId() const { return 0; }
    virtual void setScopeId(U16) {}

    const spkConstraintSpec& definition() const { return mDefinition; }
    void setDefinition(const spkConstraintSpec& definition) { mDefinition = definition; }
    spkConstraintMgr* manager() const { return mManager; }
    bool isWaiting() const { return mWaiting; }
    void setWaiting(bool waiting) { mWaiting = waiting; }

protected:
    spkConstraintMgr* mManager;
    spkConstraintSpec mDefinition;
    bool mDefined = false;
    bool mValid = false;
    Point3F mLastPosition = Point3F(0.0f, 0.0f, 0.0f);
    Matrix44F mLastTransform;
    U8 mLivingState = 1;
    bool mWaiting = false;
};

class spkPointConstraint : public spkConstraint {
public:
    using spkConstraint::spkConstraint;
    ConstraintKind constraintKind() const override { return PointKind; }
    virtual void set(const Point3F& point, const Point3F& vector);
    void sample(F32 dt, U32 elapsedMs) override;

protected:
    Point3F mPoint = Point3F(0.0f, 0.0f, 0.0f);
    Point3F mVector = Point3F(0.0f, 0.0f, 1.0f);
};

class spkTransformConstraint : public spkConstraint {
public:
    using spkConstraint::spkConstraint;
    ConstraintKind constraintKind() const override { return TransformKind; }
    virtual void set(const Matrix44F& transform);
    void sample(F32 dt, U32 elapsedMs) override;

protected:
    Matrix44F mTransform;
};

// A world object, watched for deletion; with a scope id it waits on its manager for the
// object of that id when the object is missing.
class spkObjectConstraint : public spkConstraint {
public:
    using spkConstraint::spkConstraint;
    ~spkObjectConstraint() override;
    ConstraintKind constraintKind() const override { return ObjectKind; }
    virtual void set(SceneObject* object);
    void sample(F32 dt, U32 elapsedMs) override;
    SceneObject* getSceneObject() const override { return mObject; }
    void setSceneObject(SceneObject* object) override;
    U16 getScopeId() const override { return mScopeId; }
    void setScopeId(U16 id) override;
    void onDeleteNotify(SimObject* object) override;

protected:
    // Binds the object (its watch and scope id); false without one.
    virtual bool bind(SceneObject* object);
    void unbind();

    SceneObject* mObject = nullptr;
    U16 mScopeId = 0;
};

class spkShapeConstraint : public spkObjectConstraint {
public:
    using spkObjectConstraint::spkObjectConstraint;
    ConstraintKind constraintKind() const override { return ShapeKind; }
    void set(SceneObject* object) override;
    // The animation answers are an avatar's; other shapes give the base answers.
    U32 setAnimClip(const char* clipName, F32 position, F32 rate, F32 transitionTime,
                    bool treatAsDeath) override;
    // treatAsDeath: the clip counts as interrupted, so a dead avatar keeps its pose; a
    // server bot also walks on as before the clip.
    void resetAnimation(U32 tag, bool treatAsDeath) override;
    U32 lockAnimation() override;
    void unlockAnimation(U32 tag) override;
    F32 getAnimClipDuration(const char* clipName) override;
    S32 getDamageState() override;
    bool getTriggerState(S32 number, bool clear) override;
    ShapeBase* shape() const;
    Player* player() const;
    // The bound object when it is a bot on the server.
    AIPlayer* serverBot() const;
};

class spkShapeNodeConstraint : public spkShapeConstraint {
public:
    using spkShapeConstraint::spkShapeConstraint;
    ConstraintKind constraintKind() const override { return ShapeNodeKind; }
    void sample(F32 dt, U32 elapsedMs) override;
    void setScopeId(U16 id) override;
    S32 nodeIndex() const { return mNodeIndex; }

protected:
    bool bind(SceneObject* object) override;

    S32 mNodeIndex = -1;
};

// Another running effect: answers with the wrapper's last placement when asked.
class spkEffectConstraint : public spkConstraint {
public:
    using spkConstraint::spkConstraint;
    ConstraintKind constraintKind() const override { return EffectKind; }
    virtual void set(spkEffectWrapper* wrapper);
    void sample(F32, U32) override {}
    bool getPosition(Point3F& out, F32 lag = 0.0f) override;
    bool getTransform(Matrix44F& out, F32 lag = 0.0f) override;
    spkEffectWrapper* wrapper() const { return mWrapper; }

protected:
    spkEffectWrapper* mWrapper = nullptr;
};

// A node of the shape of another running effect.
class spkEffectNodeConstraint : public spkEffectConstraint {
public:
    using spkEffectConstraint::spkEffectConstraint;
    ConstraintKind constraintKind() const override { return EffectNodeKind; }
    void set(spkEffectWrapper* wrapper) override;
    bool getPosition(Point3F& out, F32 lag = 0.0f) override;
    bool getTransform(Matrix44F& out, F32 lag = 0.0f) override;

private:
    S32 resolveNode();

    S32 mNodeIndex = -1;
};

// A history kind: samples as its base does, records the transform, and answers lagged
// queries from the recorded samples.
template <class Base> class spkHistoryConstraint : public Base {
public:
    using Base::Base;
    void sample(F32 dt, U32 elapsedMs) override {
        Base::sample(dt, elapsedMs);
        if (this->mDefined) {
            buffer().record(this->mLastTransform, elapsedMs, this->mValid);
        }
    }
    bool getTransform(Matrix44F& out, F32 lag = 0.0f) override { return buffer().lookup(lag, out); }
    bool getPosition(Point3F& out, F32 lag = 0.0f) override {
        Matrix44F transform;
        const bool valid = getTransform(transform, lag);
        transform.getColumn(3, out);
        return valid;
    }

protected:
    spkSampleXfmBuffer& buffer() {
        if (!mBuffer.isConfigured()) {
            mBuffer.configure(this->mDefinition.historyTime, this->mDefinition.sampleRate);
        }
        return mBuffer;
    }

private:
    spkSampleXfmBuffer mBuffer;
};

using spkPointHistConstraint = spkHistoryConstraint<spkPointConstraint>;
using spkTransformHistConstraint = spkHistoryConstraint<spkTransformConstraint>;
using spkObjectHistConstraint = spkHistoryConstraint<spkObjectConstraint>;
using spkShapeHistConstraint = spkHistoryConstraint<spkShapeConstraint>;
using spkShapeNodeHistConstraint = spkHistoryConstraint<spkShapeNodeConstraint>;
