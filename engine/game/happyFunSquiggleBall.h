// HappyFunSquiggleBall: a small decorative object, a flat translucent green disc whose rim
// undulates with simulation time; placed, moved and scaled like any scene object.
#pragma once

#include "core/vector.h"
#include "sim/sceneObject.h"

class HappyFunSquiggleBall : public SceneObject {
public:
    DECLARE_CONOBJECT(HappyFunSquiggleBall, SceneObject);

    static constexpr U32 RimPointCount = 256;

    HappyFunSquiggleBall();

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // One image in every call, whatever the pass.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;

    // Draws the disc in object space, its rim at the current simulation time.
    virtual void renderObject(SceneRenderPass* pass);

    // The rim at the simulation time: r = 1 + 0.3 sin(c + 5a) + 0.1 sin(-1.7c + 23a) at
    // angle a, c being 2 pi per second.
    void computeRim(U32 timeMs);
    const Vector<Point3F>& rim() const { return mRim; }

private:
    Vector<Point3F> mRim;
};
